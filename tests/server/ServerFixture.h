// The real service for a test: in-process on 127.0.0.1 and a free port, over a fresh
// SQLite file (or a storage the test hands it), served from a thread of its own; and
// the eggtower-server binary as a child process, for restarts and kills.
#pragma once

#include "server/Service.h"
#include "server/SqliteStorage.h"
#include "tests/support/TempFolder.h"

#include <httplib.h>

#include <charconv>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace server_tests {

class RunningService {
public:
    explicit RunningService(server::Storage& storage, server::ServiceOptions options = Quiet())
        : m_service(storage, std::move(options)) {
        m_port = m_service.Bind();
        m_thread = std::thread([this] { m_service.Listen(); });
    }
    ~RunningService() {
        m_service.Stop();
        m_thread.join();
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Options with the port left to the system and no log lines.
    static server::ServiceOptions Quiet() {
        server::ServiceOptions options;
        options.port = 0;
        options.logLine = [](const std::string&) {};
        return options;
    }

private:
    server::Service m_service;
    int m_port = 0;
    std::thread m_thread;
};

// A service over its own SQLite file.
struct SqliteService {
    explicit SqliteService(server::ServiceOptions options = RunningService::Quiet())
        : storage(folder / "eggtower.sqlite"), service(storage, std::move(options)) {}
    testing_support::TempFolder folder;
    server::SqliteStorage storage;
    RunningService service;
};

inline httplib::Headers Bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// Logs a custom id in and returns the session token ("" on failure).
inline std::string LoginToken(httplib::Client& client, const std::string& id) {
    auto result = client.Post("/v1/login", R"({"kind":"custom","id":")" + id + R"("})", "application/json");
    if (!result || result->status != 200) return {};
    return nlohmann::json::parse(result->body).value("sessionToken", "");
}

// The eggtower-server binary, started with the given options plus --port 0 and --quiet;
// the port is read from its first line.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& folder, std::vector<std::string> arguments)
        : m_log(folder / ("server-" + std::to_string(++Started()) + ".log")) { // a new log: no stale port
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
            _exit(127);
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_port == 0 && std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_log);
            std::string line;
            std::getline(in, line);
            const auto at = line.find("127.0.0.1:");
            if (at != std::string::npos && !in.eof()) { // the whole line, up to its end
                const char* begin = line.data() + at + 10;
                std::from_chars(begin, line.data() + line.size(), m_port);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    }
    ~ServerProcess() {
        if (m_pid > 0) Signal(SIGKILL), Wait();
    }
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void Signal(int signal) const { kill(m_pid, signal); }
    // The exit status (as waitpid reports it).
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return status;
    }
    std::string Log() const {
        std::ifstream in(m_log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static int& Started() {
        static int started = 0;
        return started;
    }
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace server_tests
