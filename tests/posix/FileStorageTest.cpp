// The preferences store on real files with HMAC tags: round trips, edits of the file,
// and a save that is killed at random instants and must never leave a mix or nothing.
#include "platform/posix/FileStorage.h"
#include "platform/posix/SodiumAuthenticator.h"

#include "engine/log/Log.h"
#include "engine/store/PreferencesStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using engine::LogCapture;
using engine::LogLevel;
using engine::PreferencesStore;
using engine::PreferenceValue;
using platform::FileStorage;
using platform::SodiumAuthenticator;
using LoadResult = engine::PreferencesStore::LoadResult;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

int Warnings(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.Lines())
        n += line.level == LogLevel::Warning;
    return n;
}

class FileStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "eggtower-store-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_file = m_dir / "saves" / "preferences.dat";
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::unique_ptr<PreferencesStore> Open() const {
        return std::make_unique<PreferencesStore>(std::make_unique<FileStorage>(m_file), m_auth);
    }
    fs::path Backup() const { return fs::path(m_file) += ".bak"; }
    fs::path Temporary() const { return fs::path(m_file) += ".tmp"; }

    fs::path m_dir;
    fs::path m_file;
    std::shared_ptr<const engine::MessageAuthenticator> m_auth =
        std::make_shared<SodiumAuthenticator>("eggtower-test-key");
};

TEST_F(FileStorageTest, ValuesSurviveARestartAndTheReplacedCopyBecomesTheBackup) {
    {
        auto store = Open();
        EXPECT_EQ(store->Load(), LoadResult::NothingSaved);
        store->SetInt("PLayerLevel", 3);
        store->SetDouble("money", -0.0);
        store->SetBool("AD", false);
        store->SetInt("key with\nnewline", 7);
        ASSERT_TRUE(store->Flush()); // creates the missing folder
        EXPECT_TRUE(fs::exists(m_file));
        EXPECT_FALSE(fs::exists(Backup()));
        const std::string first = ReadAll(m_file);

        store->SetInt("PLayerLevel", 4);
        ASSERT_TRUE(store->Flush());
        EXPECT_EQ(ReadAll(Backup()), first);
        EXPECT_FALSE(fs::exists(Temporary()));
    }
    LogCapture log;
    auto store = Open();
    ASSERT_EQ(store->Load(), LoadResult::Primary);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store->GetInt("PLayerLevel", 1), 4);
    EXPECT_TRUE(std::signbit(store->GetDouble("money", 1.0)));
    EXPECT_FALSE(store->GetBool("AD", true));
    EXPECT_EQ(store->GetInt("key with\nnewline", 0), 7);
}

TEST_F(FileStorageTest, EditedFileIsDetectedAndTheBackupIsUsed) {
    {
        auto store = Open();
        store->SetDouble("money", 100.0);
        ASSERT_TRUE(store->Flush());
        store->SetDouble("money", 200.0);
        ASSERT_TRUE(store->Flush());
    }
    // The player raises the money by editing one hex digit of the double's bits.
    std::string bytes = ReadAll(m_file);
    const std::string money = "d 5 money ";
    const auto at = bytes.find(money);
    ASSERT_NE(at, std::string::npos);
    bytes[at + money.size() + 1] = bytes[at + money.size() + 1] == '8' ? '9' : '8';
    WriteAll(m_file, bytes);

    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->Load(), LoadResult::Backup);
    EXPECT_EQ(store->GetDouble("money", 0), 100.0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_TRUE(log.Contains("MAC mismatch"));
}

TEST_F(FileStorageTest, BackupsAndDamagedCopiesAreFilesBesideTheStore) {
    std::int64_t now = 1798000000; // 2026-12-23 04:26:40 UTC
    {
        auto store = Open();
        store->SetWallClock([&] { return now; });
        store->SetDouble("money", 100.0);
        ASSERT_TRUE(store->Flush());
        store->SetDouble("money", 200.0);
        ASSERT_TRUE(store->Flush());
    }
    const fs::path folder = m_file.parent_path();
    EXPECT_EQ(ReadAll(fs::path(m_file) += ".recent-20261223-042640"), ReadAll(Backup()))
        << "the first save is the first recent backup (the second came too soon for another)";
    EXPECT_TRUE(fs::exists(fs::path(m_file) += ".daily-20261223-042640"));
    WriteAll(m_file, "damaged by a crash");
    {
        auto store = Open();
        store->SetWallClock([&] { return now + 3600; });
        EXPECT_EQ(store->Load(), LoadResult::Backup);
        EXPECT_EQ(store->GetDouble("money", 0), 100.0);
        store->SetDouble("money", 300.0);
        ASSERT_TRUE(store->Flush());
        EXPECT_EQ(ReadAll(Backup()).find("damaged"), std::string::npos) << "the good backup is not replaced";
    }
    EXPECT_EQ(ReadAll(fs::path(m_file) += ".damaged-20261223-052640"), "damaged by a crash");
    // Only names of ours are listed or touched: nothing outside the folder, no stray files.
    WriteAll(folder / "preferences.dat.Not-Ours", "x");
    WriteAll(folder / "unrelated", "x");
    FileStorage storage(m_file);
    for (const std::string& name : storage.KeptNames()) EXPECT_NE(name.find('-'), std::string::npos) << name;
    EXPECT_EQ(storage.KeptNames().size(), 4u) << "two recent (an hour apart), one daily, one damaged";
    EXPECT_FALSE(storage.WriteKept("../escape", "x"));
    EXPECT_FALSE(storage.ReadKept("Not-Ours"));
    EXPECT_FALSE(fs::exists(m_dir / "escape"));
}

TEST_F(FileStorageTest, FileSavedWithAnotherKeyIsRejected) {
    {
        PreferencesStore store(std::make_unique<FileStorage>(m_file),
                               std::make_shared<SodiumAuthenticator>("other"));
        store.SetInt("a", 1);
        ASSERT_TRUE(store.Flush());
    }
    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->Load(), LoadResult::Discarded);
    EXPECT_EQ(Warnings(log), 1);
}

TEST_F(FileStorageTest, ProblemsGiveAWarningAndNoCopyNeverAThrow) {
    // A missing file is simply no copy.
    {
        LogCapture log;
        FileStorage storage(m_file);
        EXPECT_FALSE(storage.ReadPrimary());
        EXPECT_FALSE(storage.ReadBackup());
        EXPECT_TRUE(log.Lines().empty());
    }
    // A folder where the file should be.
    {
        fs::create_directories(m_file);
        LogCapture log;
        FileStorage storage(m_file);
        EXPECT_FALSE(storage.ReadPrimary());
        EXPECT_EQ(Warnings(log), 1);
        EXPECT_FALSE(storage.Write("bytes"));
        EXPECT_EQ(storage.LastError(), "preferences.dat is not a file");
        fs::remove_all(m_file);
    }
    // A FIFO where a copy should be: refused at once (opening it for reading would wait for a writer).
    {
        fs::create_directories(m_file.parent_path());
        ASSERT_EQ(mkfifo(m_file.c_str(), 0600), 0);
        ASSERT_EQ(mkfifo(Backup().c_str(), 0600), 0);
        LogCapture log;
        FileStorage storage(m_file);
        EXPECT_FALSE(storage.ReadPrimary());
        EXPECT_FALSE(storage.ReadBackup());
        EXPECT_EQ(Warnings(log), 2);
        fs::remove(m_file);
        fs::remove(Backup());
    }
    // A regular file where the parent folder should be: the folder cannot be created.
    {
        WriteAll(m_dir / "blocker", "x");
        LogCapture log;
        FileStorage storage(m_dir / "blocker" / "preferences.dat");
        EXPECT_FALSE(storage.Write("bytes"));
        // The reason is kept for the store, which tells it once per failing streak.
        EXPECT_EQ(storage.LastError(), "Not a directory");
        EXPECT_EQ(Warnings(log), 0);
    }
}

TEST(SodiumAuthenticator, TagIsHmacSha256UnderTheHashedKey) {
    // Known answers: HMAC-SHA-256 keyed with BLAKE2b-256 of the key text. Another build's
    // authenticator must give the same tags to read the same saved copies.
    const SodiumAuthenticator auth("eggtower-test-key");
    EXPECT_EQ(auth.Tag("EggTowerPreferences 1\n"),
              "cd1e5199a5495b18deb6f7858807b02fc847551f8e7849a97871960b1d89a6db");
    EXPECT_EQ(SodiumAuthenticator("").Tag(""),
              "e1c6368f9136e253a6d363c431945a992ba1fa51780983a30add67090f71441c");

    const std::string tag = auth.Tag("data");
    EXPECT_TRUE(auth.Verify("data", tag));
    EXPECT_FALSE(auth.Verify("Data", tag));
    EXPECT_FALSE(SodiumAuthenticator("eggtower-test-kez").Verify("data", tag));
}

// --- Durability: saves killed at random instants -------------------------------------

constexpr int kFixedKeys = 20;

// Every value is derived from the generation, and so is the set of keys, so that a copy
// mixing two generations (or missing keys) is seen.
std::map<std::string, PreferenceValue> Generation(std::int32_t g) {
    std::map<std::string, PreferenceValue> values;
    values["generation"] = g;
    for (int i = 0; i < kFixedKeys; ++i) {
        const std::string key = "key_" + std::to_string(i);
        if (i % 3 == 0)
            values[key] = std::int32_t{g * 100 + i};
        else if (i % 3 == 1)
            values[key] = g + i / 64.0;
        else
            values[key] = (g + i) % 2 == 0;
    }
    for (int j = 0; j < g % 5; ++j)
        values["extra_" + std::to_string(j)] = std::int32_t{g};
    return values;
}

std::map<std::string, PreferenceValue> Contents(const PreferencesStore& store) {
    std::map<std::string, PreferenceValue> out;
    store.ForEach([&](std::string_view key, const PreferenceValue& value) { out.emplace(key, value); });
    return out;
}

// The child: continues from the saved generation, saving the next ones as fast as it can.
// After its first complete save it tells the parent which generation that was.
[[noreturn]] void SaveForever(const fs::path& file, std::shared_ptr<const engine::MessageAuthenticator> auth,
                              int ready) {
    engine::Log::SetSink([](LogLevel, std::string_view) {});
    PreferencesStore store(std::make_unique<FileStorage>(file), std::move(auth));
    store.Load();
    std::int32_t g = store.GetInt("generation", 0);
    const pid_t parent = ::getppid();
    for (int round = 0; round < 1000000 && ::getppid() == parent; ++round) {
        ++g;
        store.Clear();
        for (const auto& [key, value] : Generation(g)) {
            if (const auto* i = std::get_if<std::int32_t>(&value))
                store.SetInt(key, *i);
            else if (const auto* d = std::get_if<double>(&value))
                store.SetDouble(key, *d);
            else
                store.SetBool(key, std::get<bool>(value));
        }
        if (!store.Flush()) ::_exit(2);
        if (round == 0) {
            if (::write(ready, &g, sizeof g) != sizeof g) ::_exit(3);
            ::close(ready);
        }
    }
    ::_exit(0);
}

TEST_F(FileStorageTest, KilledSavesLeaveTheOldOrTheNewSetNeverAMixOrNothing) {
    constexpr int kKills = 200;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The kill lands anywhere within the first few saves after the first complete one.
    std::uniform_int_distribution<int> delayMicroseconds(0, 3000);

    std::int32_t lastSeen = 0;
    int fromBackup = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            SaveForever(m_file, m_auth, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        std::int32_t firstSaved = 0;
        const auto got = ::read(pipeEnds[0], &firstSaved, sizeof firstSaved);
        ::close(pipeEnds[0]);
        // Choosing the kill instant is the one wait here; nothing waits for the store.
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof firstSaved)) << "the child failed before its first save";

        LogCapture log;
        auto store = Open();
        const LoadResult result = store->Load();
        ASSERT_TRUE(result == LoadResult::Primary || result == LoadResult::Backup)
            << "kill " << kill << ": no usable copy";
        fromBackup += result == LoadResult::Backup;
        ASSERT_EQ(Warnings(log), 0) << log.Lines()[0].text;
        const std::int32_t g = store->GetInt("generation", 0);
        ASSERT_GE(g, firstSaved) << "kill " << kill << " lost a completed save";
        ASSERT_GE(g, lastSeen) << "kill " << kill << " went back in time";
        ASSERT_EQ(Contents(*store), Generation(g)) << "kill " << kill << " left a mixed set";
        lastSeen = g;
    }
    std::cout << "[          ] " << kKills << " kills, last generation " << lastSeen << ", " << fromBackup
              << " loads from the backup\n";
}

} // namespace
