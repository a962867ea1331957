/*
 * Runs the service for tests in two ways: on a thread inside the test program, or as a forked
 * child whose port is read from its log. Both constructors wait for the port, so a caller can
 * connect once they return; for a child the wait is limited, and port 0 then means it did not come
 * up. Destructors end whatever is still running, so a test may leave early at any point.
 */
#include "tests/server/ServerFixture.h"

#include <charconv>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace server_tests {

RunningService::RunningService(server::Storage& storage, server::ServiceOptions options)
    : m_service(storage, std::move(options)) {
    // Binding comes before the thread starts, so the port is known when the constructor returns.
    m_port = m_service.Bind();
    m_thread = std::thread([this] { m_service.Listen(); });
}

RunningService::~RunningService() {
    m_service.Stop();
    // Stop must come first: it makes Listen return, and the join would otherwise wait forever.
    m_thread.join();
}

server::ServiceOptions RunningService::Quiet() {
    server::ServiceOptions options;
    options.port = 0;
    options.logLine = [](const std::string&) {};
    return options;
}

// Members are built in the order folder, storage, service and destroyed in reverse, so the service
// stops before its storage closes and the folder goes last.
SqliteService::SqliteService(server::ServiceOptions options)
    : storage(folder / "eggtower.sqlite"), service(storage, std::move(options)) {}

ServerProcess::ServerProcess(const std::filesystem::path& folder, std::vector<std::string> arguments)
    : m_log(folder / ("server-" + std::to_string(++Started()) + ".log")) { // a new log: no stale port
    // Inserted at the front because the first entry is both the path to execute and argv[0].
    arguments.insert(arguments.begin(), {EGG_SERVER_BINARY, "--port", "0", "--quiet"});
    m_pid = fork();
    if (m_pid == 0) {
        const int fd = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        const int null = ::open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1); // the test's own output stays the test's
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit leaves without running the exit handlers copied
        // from the test program.
        _exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_port == 0 && std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(m_log);
        std::string line;
        std::getline(in, line);
        const auto at = line.find("127.0.0.1:");
        // getline sets eof when it finds no newline, so a half-written port, say 43 of 43210, is
        // not taken.
        if (at != std::string::npos && !in.eof()) { // the whole line, up to its end
            const char* begin = line.data() + at + 10;
            std::from_chars(begin, line.data() + line.size(), m_port);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) Signal(SIGKILL), Wait();
}

void ServerProcess::Signal(int signal) const { kill(m_pid, signal); }

int ServerProcess::Wait() {
    int status = 0;
    waitpid(m_pid, &status, 0);
    // Marks the child as reaped, so the destructor neither signals nor waits for it again.
    m_pid = -1;
    return status;
}

std::string ServerProcess::Log() const {
    std::ifstream in(m_log);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int& ServerProcess::Started() {
    static int started = 0;
    return started;
}

} // namespace server_tests
