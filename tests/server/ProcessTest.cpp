// The eggtower-server binary as it runs in production: a restart keeps players and
// sessions; killed in the middle of a stream of writes, or stopped with SIGTERM, it
// keeps every write it acknowledged and no half batch, on SQLite and PostgreSQL.
#include "server/OpenStorage.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

using server_tests::Bearer;
using server_tests::HttpClient;
using server_tests::LoginToken;
using server_tests::ServerProcess;

using server_tests::Backend;

// Runs each test once per storage backend. SetUp picks one database per test, and every process
// the test starts gets that same folder and database, so whatever a later process or a direct
// storage read finds there was left by the earlier ones.
class ServerProcessTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string problem;
        m_database = server_tests::DatabaseFor(GetParam(), m_folder.Path(), "proc", problem);
        // An empty name means the PostgreSQL cluster is unavailable; skipping in SetUp also keeps
        // the test body from running.
        if (m_database.empty()) GTEST_SKIP() << "PostgreSQL half skipped: " << problem;
    }
    std::unique_ptr<ServerProcess> Start() {
        auto process = std::make_unique<ServerProcess>(
            m_folder.Path(), std::vector<std::string>{"--data", m_folder.Path().string(), "--database", m_database,
                                                      "--rate-per-address", "0", "--rate-per-token", "0"});
        // The port stays 0 when the child never reported an address, so the server's log goes into
        // the failure message. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        EXPECT_GT(process->Port(), 0) << process->Log();
        return process;
    }
    // Several clients post 100-event batches until the server goes away; returns how
    // many batches the server acknowledged.
    int StreamUntilGone(ServerProcess& process, const std::string& token, int signal) {
        std::string batch = R"({"events":[)";
        for (int i = 0; i < 100; ++i)
            batch += std::string(i ? "," : "") + R"({"id":"floor_bought","timeMs":1,"value":2})";
        batch += "]}";
        std::atomic<int> acknowledged{0}, sent{0};
        std::atomic<bool> gone{false};
        std::vector<std::thread> clients;
        for (int c = 0; c < 4; ++c)
            clients.emplace_back([&] {
                // One client per thread, each waiting for its reply before the next post, so a
                // thread has at most one batch unanswered at a time.
                HttpClient client(process.Url());
                client.SetReadTimeout(std::chrono::seconds(5));
                while (!gone) {
                    ++sent;
                    auto r = client.Post("/v1/events", Bearer(token), batch, "application/json");
                    // Only a 200 counts as acknowledged. A missing reply means the connection
                    // failed, and the short pause keeps the thread from spinning while the server
                    // is going away.
                    if (r && r->status == 200) ++acknowledged;
                    else if (!r) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            });
        // Forty batches must be through first, so the signal hits a stream that is already
        // running.
        while (acknowledged < 40)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        process.Signal(signal); // while batches are on their way
        const int status = process.Wait();
        // Set only after the process has exited, so the clients keep posting through the whole
        // shutdown.
        gone = true;
        for (auto& t : clients)
            t.join();
        if (signal == SIGTERM) {
            // WIFEXITED is false for a process that a signal ended, so the server must catch
            // SIGTERM and return 0 by itself. SIGKILL cannot be caught, so it has no such check.
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a clean stop";
        }
        // Read after the joins, so replies that arrived during the shutdown are counted too.
        return acknowledged;
    }

    testing_support::TempFolder m_folder;
    std::string m_database;
};

TEST_P(ServerProcessTest, ARestartKeepsPlayersAndSessions) {
    std::string token;
    {
        auto process = Start();
        HttpClient client(process->Url());
        token = LoginToken(client, "restarted");
        ASSERT_FALSE(token.empty());
        // Base revision 0 means no earlier save, so this one becomes revision 1, which the second
        // process must report.
        client.Put("/v1/save", Bearer(token), R"({"baseRevision":0,"data":{"money":{"d":5}}})", "application/json");
        process->Signal(SIGTERM);
        process->Wait();
    }
    auto process = Start();
    HttpClient client(process->Url());
    // The token came from the first process, so a 200 here shows that the session was read back
    // from the database.
    auto time = client.Get("/v1/time", Bearer(token));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->status, 200);
    auto save = client.Get("/v1/save", Bearer(token));
    ASSERT_TRUE(save);
    EXPECT_NE(save->body.find(R"("revision":1)"), std::string::npos) << save->body;
}

TEST_P(ServerProcessTest, KilledOrStoppedMidStreamItKeepsEveryAcknowledgedBatchWhole) {
    // Both rounds log in as the same player and add to the same database, so the events of earlier
    // rounds are subtracted from the total.
    std::int64_t before = 0;
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        auto process = Start();
        HttpClient client(process->Url());
        const std::string token = LoginToken(client, "streamer");
        ASSERT_FALSE(token.empty());
        const int acknowledged = StreamUntilGone(*process, token, signal);
        // Opened only once the process is gone, so the count is what a new reader finds after the
        // kill or the stop.
        auto storage = server::OpenStorage(m_database, m_folder.Path());
        const std::int64_t stored = storage->CountEvents(1) - before;
        before += stored;
        EXPECT_GE(stored, acknowledged * 100) << "an acknowledged batch is never lost";
        EXPECT_EQ(stored % 100, 0) << "no batch is stored in part";
        // A batch can be stored while its reply is lost, at most one for each of the four clients:
        // with 40 acknowledged, between 4000 and 4400 events may be found.
        EXPECT_LE(stored, (acknowledged + 4) * 100) << "at most the batches in flight beyond those";
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerProcessTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

} // namespace
