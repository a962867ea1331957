// Log lines gathered in memory and written to a file descriptor a few times a second,
// in one write each time, so a busy server makes no system call per line. Lines keep
// their order and are never cut. When much is waiting the writer that crossed the
// limit writes it at once, so memory stays bounded. Thread-safe; whatever waits is
// written by Flush() and on destruction.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace server {

class LogBuffer {
public:
    explicit LogBuffer(int fd, std::chrono::milliseconds interval = std::chrono::milliseconds(200),
                       std::size_t limit = 64 * 1024);
    ~LogBuffer();
    LogBuffer(const LogBuffer&) = delete;
    LogBuffer& operator=(const LogBuffer&) = delete;

    // One line, without its newline.
    void Write(std::string_view line);
    void Flush();

private:
    void Run();

    int m_fd;
    std::chrono::milliseconds m_interval;
    std::size_t m_limit;
    std::mutex m_writeMutex; // held from taking the lines out to writing them: keeps their order
    std::mutex m_mutex;      // guards the fields below
    std::condition_variable m_wake;
    std::string m_pending;
    std::string m_writing; // under m_writeMutex; its memory is reused
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace server
