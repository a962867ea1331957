/*
 * Collects lines in one string and swaps it with a second one for writing, so callers can go on
 * appending during a slow write. The background thread and a caller whose line fills the buffer
 * both go through Flush().
 */
#include "server/LogBuffer.h"

#include <cerrno>
#include <unistd.h>

namespace server {

LogBuffer::LogBuffer(int fd, std::chrono::milliseconds interval, std::size_t limit)
    : m_fd(fd), m_interval(interval), m_limit(limit) {
    m_pending.reserve(m_limit);
    m_thread = std::thread([this] { Run(); });
}

LogBuffer::~LogBuffer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
    Flush();
}

void LogBuffer::Write(std::string_view line) {
    bool full = false;
    {
        std::lock_guard lock(m_mutex);
        m_pending.append(line);
        m_pending.push_back('\n');
        full = m_pending.size() >= m_limit;
    }
    if (full) Flush();
}

void LogBuffer::Flush() {
    std::lock_guard writing(m_writeMutex);
    {
        std::lock_guard lock(m_mutex);
        if (m_pending.empty()) return;
        m_writing.swap(m_pending);
    }
    std::size_t done = 0;
    while (done < m_writing.size()) {
        const ssize_t n = ::write(m_fd, m_writing.data() + done, m_writing.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // nowhere to write: the lines are dropped, the server goes on
        done += static_cast<std::size_t>(n);
    }
    m_writing.clear();
}

void LogBuffer::Run() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        m_wake.wait_for(lock, m_interval);
        if (m_pending.empty()) continue;
        // Flush() locks m_mutex itself, so it must be released first. The loop reads m_stopping
        // again under the lock, so a stop that arrives during the flush is noticed.
        lock.unlock();
        Flush();
        lock.lock();
    }
}

} // namespace server
