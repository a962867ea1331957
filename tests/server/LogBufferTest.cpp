// The server's buffered request log: lines from many request threads arrive whole, in
// each thread's order, none lost; a quiet server's last lines still reach the file
// within the interval, and a flood is written without waiting for it.
#include "server/LogBuffer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct LogFile {
    LogFile() : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600)) {}
    ~LogFile() { ::close(fd); }
    std::vector<std::string> Lines() const {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::size_t WaitForLines(std::size_t count) const {
        for (int i = 0; i < 500 && Lines().size() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Lines().size();
    }
    testing_support::TempFolder folder;
    std::filesystem::path path = folder.Path() / "server.log";
    int fd;
};

TEST(LogBuffer, LinesFromManyThreadsArriveWholeAndInOrder) {
    LogFile file;
    constexpr int Threads = 8, PerThread = 3000;
    {
        // A small limit: writers hand over to each other many times.
        server::LogBuffer log(file.fd, std::chrono::milliseconds(5), 4096);
        std::vector<std::thread> writers;
        for (int t = 0; t < Threads; ++t)
            writers.emplace_back([&log, t] {
                for (int i = 0; i < PerThread; ++i)
                    log.Write(fmt::format("GET /v1/time 200 thread {} line {} ms", t, i));
            });
        for (auto& writer : writers)
            writer.join();
    }
    const auto lines = file.Lines();
    ASSERT_EQ(lines.size(), std::size_t{Threads * PerThread});
    std::map<int, int> next;
    for (const auto& line : lines) {
        int thread = -1, index = -1;
        std::istringstream in(line);
        std::string word;
        in >> word >> word >> word >> word >> thread >> word >> index >> word;
        ASSERT_TRUE(in && word == "ms") << line;
        ASSERT_EQ(index, next[thread]++) << line;
    }
}

TEST(LogBuffer, AQuietServersLinesArriveSoonAndAFloodAtOnce) {
    LogFile file;
    {
        server::LogBuffer log(file.fd, std::chrono::milliseconds(20), 1 << 20);
        log.Write("POST /v1/login 200 1.0 ms");
        EXPECT_EQ(file.WaitForLines(1), 1u); // no further line pushes it out
    }
    {
        server::LogBuffer log(file.fd, std::chrono::hours(1), 100);
        for (int i = 0; i < 10; ++i)
            log.Write("GET /v1/time 200 0.1 ms");
        EXPECT_GE(file.WaitForLines(5), 5u); // past the limit, without the hour's wait
    }
    EXPECT_EQ(file.Lines().size(), 11u); // the rest when the log closes
}

} // namespace
