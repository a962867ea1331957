// The real service for a test: in-process on 127.0.0.1 and a free port, over a fresh
// SQLite file (or a storage the test hands it), served from a thread of its own; and
// the eggtower-server binary as a child process, for restarts and kills. Requests go
// through HttpClient; the fixture's code is compiled once, in ServerFixture.cpp.
#pragma once

#include "server/Service.h"
#include "server/SqliteStorage.h"
#include "tests/server/HttpClient.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace server_tests {

class RunningService {
public:
    explicit RunningService(server::Storage& storage, server::ServiceOptions options = Quiet());
    ~RunningService();
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // Options with the port left to the system and no log lines.
    static server::ServiceOptions Quiet();

private:
    server::Service m_service;
    int m_port = 0;
    std::thread m_thread;
};

// A service over its own SQLite file.
struct SqliteService {
    explicit SqliteService(server::ServiceOptions options = RunningService::Quiet());
    testing_support::TempFolder folder;
    server::SqliteStorage storage;
    RunningService service;
};

// The eggtower-server binary, started with the given options plus --port 0 and --quiet;
// the port is read from its first line.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& folder, std::vector<std::string> arguments);
    ~ServerProcess();
    int Port() const { return m_port; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void Signal(int signal) const;
    // The exit status (as waitpid reports it).
    int Wait();
    std::string Log() const;

private:
    static int& Started();
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace server_tests
