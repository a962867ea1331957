// A throwaway PostgreSQL cluster for one test program: initdb in a temporary folder,
// the server listening only on a Unix socket in that folder, stopped and removed at
// the end. Run as the "postgres" user (through runuser) when the tests run as root,
// since PostgreSQL refuses to run as root. Missing binaries leave it unavailable, and
// the tests that need it say so and skip.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace server_tests {

class PostgresCluster {
public:
    static constexpr const char* BinFolder = "/usr/lib/postgresql/15/bin";

    PostgresCluster() {
        if (!std::filesystem::exists(std::filesystem::path(BinFolder) / "initdb")) {
            m_problem = std::string("PostgreSQL is not installed (no ") + BinFolder + "/initdb)";
            return;
        }
        char pattern[] = "/tmp/egg-pg-XXXXXX";
        if (!mkdtemp(pattern)) {
            m_problem = "no temporary folder";
            return;
        }
        m_folder = pattern;
        const bool root = geteuid() == 0;
        if (root && Run("chown postgres " + m_folder.string()) != 0) {
            m_problem = "cannot hand the folder to the postgres user";
            return;
        }
        const std::string prefix = root ? "runuser -u postgres -- " : "";
        const std::string data = (m_folder / "data").string();
        m_asUser = prefix;
        if (Run(prefix + BinFolder + "/initdb -A trust -U postgres -D " + data + " >" + Log() + " 2>&1") != 0 ||
            Run(prefix + BinFolder + "/pg_ctl -D " + data + " -l " + data + ".log -w -o \"-k " + m_folder.string() +
                " -c listen_addresses='' -c fsync=off\" start >>" + Log() + " 2>&1") != 0) {
            m_problem = "the cluster did not start (see " + Log() + ")";
            return;
        }
        m_started = true;
    }
    ~PostgresCluster() {
        if (m_started)
            Run(m_asUser + BinFolder + "/pg_ctl -D " + (m_folder / "data").string() + " -m fast -w stop >/dev/null 2>&1");
        if (!m_folder.empty() && m_problem.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_folder, ignored);
        }
    }
    PostgresCluster(const PostgresCluster&) = delete;
    PostgresCluster& operator=(const PostgresCluster&) = delete;

    bool Available() const { return m_started; }
    const std::string& Problem() const { return m_problem; }
    // A fresh database of the cluster for one test, as a --database URL.
    std::string NewDatabase(const std::string& name) {
        Run(m_asUser + BinFolder + "/createdb -h " + m_folder.string() + " -U postgres " + name + " >>" + Log() + " 2>&1");
        return "postgresql://postgres@/" + name + "?host=" + m_folder.string();
    }
    // The one cluster of this test program, started on first use.
    static PostgresCluster& Shared() {
        static PostgresCluster cluster;
        return cluster;
    }

private:
    static int Run(const std::string& command) { return std::system(command.c_str()); }
    std::string Log() const { return (m_folder / "setup.log").string(); }

    std::filesystem::path m_folder;
    std::string m_asUser;
    std::string m_problem;
    bool m_started = false;
};

// The two storages every storage-level suite runs on.
enum class Backend { Sqlite, Postgres };

// The database argument for `backend`: a fresh database of the shared cluster (its name
// made of `prefix`, the process and a count), or a SQLite file in `folder`. Empty when
// the cluster is unavailable; `problem` then says why.
inline std::string DatabaseFor(Backend backend, const std::filesystem::path& folder, const std::string& prefix,
                               std::string& problem) {
    if (backend == Backend::Sqlite) return (folder / "eggtower.sqlite").string();
    auto& cluster = PostgresCluster::Shared();
    if (!cluster.Available()) {
        problem = cluster.Problem();
        return {};
    }
    static int databases = 0;
    return cluster.NewDatabase(prefix + std::to_string(getpid()) + "_" + std::to_string(databases++));
}

} // namespace server_tests
