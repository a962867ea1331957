// One suite for both storage back ends (SQLite and PostgreSQL): identities, sessions
// by hash with expiry, events, saves with stale writes refused and twenty revisions
// kept, racing writers, reopening (migrations run once) and the admin figures.
#include "server/OpenStorage.h"
#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"
#include "tests/server/PostgresCluster.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <thread>

namespace {


using server_tests::Backend;

// Runs each test once for each back end, on a database and folder of its own. SetUp opens the
// storage, and a test may close it and call Open again to see what was kept.
class StorageTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        std::string problem;
        m_database = server_tests::DatabaseFor(GetParam(), m_folder.Path(), "egg", problem);
        // An empty name means that this back end can't be had here, and problem says why. Skipping
        // in SetUp also keeps the test body from running, so m_storage is not used while null.
        if (m_database.empty()) GTEST_SKIP() << "PostgreSQL half skipped: " << problem;
        m_storage = Open();
    }
    // Uses the same database and folder each time, so a second call finds the data of the first.
    std::unique_ptr<server::Storage> Open() { return server::OpenStorage(m_database, m_folder.Path()); }

    // Declared first and so destroyed last: the storage closes its files before the folder is
    // removed.
    testing_support::TempFolder m_folder;
    std::string m_database;
    std::unique_ptr<server::Storage> m_storage;
};

const std::string Save = R"({"money":{"d":1.5}})";

TEST_P(StorageTest, IdentitiesMakePlayersOnceAndSessionsExpire) {
    auto& s = *m_storage;
    const auto a = s.FindOrCreatePlayer("custom", "", "dev-1", true, 1000);
    ASSERT_TRUE(a);
    // Kind, title and id together name a player; the later time makes no difference.
    EXPECT_EQ(s.FindOrCreatePlayer("custom", "", "dev-1", true, 2000), a);
    EXPECT_NE(s.FindOrCreatePlayer("android", "EGGT0", "dev-1", true, 2000), a);
    EXPECT_FALSE(s.FindOrCreatePlayer("custom", "", "dev-2", false, 2000));
    // Outside text reaches the database only as a bound value.
    const std::string nasty = "x'); DROP TABLE players; --";
    const auto b = s.FindOrCreatePlayer("custom", "", nasty, true, 3000);
    // Looked up without permission to create, so a match proves that the text was stored whole and
    // the table still stands.
    EXPECT_EQ(s.FindOrCreatePlayer("custom", "", nasty, false, 3000), b);

    s.AddSession(*a, "hash-a", 1000, 5000);
    // The expiry is exclusive: 4999 is the last valid millisecond and 5000 is too late.
    EXPECT_EQ(s.FindSession("hash-a", 4999), a);
    EXPECT_FALSE(s.FindSession("hash-a", 5000));
    EXPECT_FALSE(s.FindSession("hash-b", 1000));
}

TEST_P(StorageTest, SavesRefuseStaleWritesAndKeepTwentyRevisions) {
    auto& s = *m_storage;
    const auto p = *s.FindOrCreatePlayer("custom", "", "saver", true, 0);
    EXPECT_FALSE(s.GetSave(p));
    // With no save yet the only valid base is 0. The refusal reports 0 as the current revision.
    const auto stale = s.PutSave(p, 3, Save, 1, 1, 10);
    EXPECT_FALSE(stale.written);
    EXPECT_EQ(stale.revision, 0);
    // Bases 0 to 22 write revisions 1 to 23, so the oldest three are dropped to leave twenty.
    for (int base = 0; base < 23; ++base)
        ASSERT_TRUE(s.PutSave(p, base, R"({"n":{"i":)" + std::to_string(base + 1) + "}}", base + 1, 2, 10).written);
    const auto newest = s.GetSave(p);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->revision, 23);
    EXPECT_EQ(newest->data, R"({"n":{"i":23}})");
    EXPECT_EQ(s.CountSaveRevisions(p), 20);
    const auto refused = s.PutSave(p, 22, Save, 1, 1, 10);
    EXPECT_FALSE(refused.written);
    EXPECT_EQ(refused.revision, 23);
}

// Six threads share one storage and one player. A writer that loses a round doesn't retry it, so
// the number of successful writes varies from run to run, up to 90.
TEST_P(StorageTest, RacingWritersOfOneRevisionLetExactlyOneThrough) {
    const auto p = *m_storage->FindOrCreatePlayer("custom", "", "racer", true, 0);
    constexpr int Writers = 6, Rounds = 15;
    std::atomic<int> written{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < Writers; ++w)
        threads.emplace_back([&] {
            for (int round = 0; round < Rounds; ++round) {
                // Each writer reads the newest revision and tries to write the next one.
                const auto current = m_storage->GetSave(p);
                if (m_storage->PutSave(p, current ? current->revision : 0, Save, 1, 1, 10).written) ++written;
            }
        });
    for (auto& t : threads)
        t.join();
    const auto newest = m_storage->GetSave(p);
    ASSERT_TRUE(newest);
    // Each success raises the revision by one from 0. If two writers got through on the same base,
    // the count would be ahead of the revision.
    EXPECT_EQ(newest->revision, written.load()) << "every revision written once, none lost or doubled";
}

TEST_P(StorageTest, EventsAndFiguresSurviveReopening) {
    // A day is 86'400'000 ms, so two days and 5 ms after the epoch falls on 1970-01-03, the day
    // expected below.
    const auto p = *m_storage->FindOrCreatePlayer("custom", "", "stats", true, 86'400'000 * 2 + 5);
    m_storage->AddSession(p, "h1", 86'400'000 * 2 + 5, 86'400'000 * 9);
    std::vector<sdk::protocol::Event> events;
    // Multiples of 3 become level_up, 100 of the 300, and the other 200 buy_floor. Odd numbers
    // carry a value, so both forms are stored.
    for (int i = 0; i < 300; ++i)
        events.push_back({i % 3 ? "buy_floor" : "level_up", i % 2 ? std::optional<float>(0.5f) : std::nullopt, i});
    m_storage->AddEvents(p, events, 1000);
    m_storage->PutSave(p, 0, Save, 7, 4, 10);

    // Closed before opening again; assigning directly would open the second storage while the
    // first was still alive.
    m_storage.reset();
    m_storage = Open(); // the schema is current: no migration runs twice
    EXPECT_EQ(m_storage->CountEvents(p), 300);
    const auto stats = m_storage->GetStats(0);
    EXPECT_EQ(stats.players, 1);
    EXPECT_EQ(stats.events, 300);
    using Pairs = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(stats.playersPerDay, (Pairs{{"1970-01-03", 1}}));
    EXPECT_EQ(stats.sessionsPerDay, (Pairs{{"1970-01-03", 1}}));
    EXPECT_EQ(stats.eventsById, (Pairs{{"buy_floor", 200}, {"level_up", 100}}));
    // The 7 and 4 given to PutSave come back as the player's level and floors.
    EXPECT_EQ(stats.playersByLevel, (std::map<std::int64_t, std::int64_t>{{7, 1}}));
    EXPECT_EQ(stats.playersByFloors, (std::map<std::int64_t, std::int64_t>{{4, 1}}));
}

// The last argument puts the back end's name into the test names in place of an index.
INSTANTIATE_TEST_SUITE_P(Backends, StorageTest, testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "Sqlite" : "Postgres"; });

TEST(SqliteSchema, ADatabaseFromANewerServerIsRefused) {
    testing_support::TempFolder folder;
    const auto file = folder / "db.sqlite";
    { server::SqliteStorage created(file); }
    // The storage above is closed by its braces before the file is opened directly. Its schema
    // number is then set to 99, beyond what this server knows, and opening it again must throw
    // instead of working on an unknown schema.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_THROW(server::SqliteStorage reopened(file), server::StorageError);
}

} // namespace
