// The preferences store: typed values, defaults, the saved form, and what happens to
// damaged, truncated or edited copies.
#include "engine/store/PreferencesStore.h"

#include "engine/log/Log.h"
#include "engine/math/BitCast.h"
#include "engine/store/MemoryStorage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

using engine::LogCapture;
using engine::LogLevel;
using engine::MemoryStorage;
using engine::PreferencesStore;
using engine::PreferenceValue;
using LoadResult = engine::PreferencesStore::LoadResult;

namespace {

// A keyed FNV-1a checksum: not secure, but any single changed byte changes it, which is
// all these tests need from an authenticator.
class ChecksumAuthenticator : public engine::MessageAuthenticator {
public:
    // The key is taken by value and moved into the member, so the caller's string isn't needed
    // after construction. Two instances with different keys stand for two signers, which the test
    // with "k2" relies on.
    explicit ChecksumAuthenticator(std::string key) : m_key(std::move(key)) {}
    // Runs the hash over the key first and then over the data, so the state that meets the first
    // data byte already depends on the key. Each step is an exclusive-or followed by a
    // multiplication by an odd constant, which can be undone modulo 2^64. Two inputs of equal
    // length that differ in one byte therefore stay different to the end, and the single-byte
    // tests can't pass or fail by a chance collision.
    std::string Tag(std::string_view data) const override {
        std::uint64_t h = 1469598103934665603ull;
        const auto mix = [&](std::string_view bytes) {
            for (unsigned char c : bytes)
                h = (h ^ c) * 1099511628211ull;
        };
        mix(m_key);
        mix(data);
        // Sixteen hex digits and the terminating zero. The zero padding in the format keeps the
        // tag at a fixed width, and the digits must be lower case because the store rejects an
        // upper-case tag as malformed.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        return hex;
    }

private:
    std::string m_key;
};

// Lets several stores in a row use the same "disk", the way restarts of the app do.
class SharedStorage : public engine::Storage {
public:
    // A store takes ownership of the storage it is given, so handing it the disk itself would end
    // the disk with the store. This wrapper is what gets owned and destroyed, while the disk
    // behind it lives on for the next store.
    explicit SharedStorage(MemoryStorage& disk) : m_disk(disk) {}
    std::optional<std::string> ReadPrimary() override { return m_disk.ReadPrimary(); }
    std::optional<std::string> ReadBackup() override { return m_disk.ReadBackup(); }
    bool Write(std::string_view bytes) override { return m_disk.Write(bytes); }
    std::string LastError() const override { return m_disk.LastError(); }
    void RemovePrimary() override { m_disk.RemovePrimary(); }
    bool KeepsCopies() const override { return m_disk.KeepsCopies(); }
    std::vector<std::string> KeptNames() override { return m_disk.KeptNames(); }
    std::optional<std::string> ReadKept(std::string_view name) override { return m_disk.ReadKept(name); }
    bool WriteKept(std::string_view name, std::string_view bytes) override { return m_disk.WriteKept(name, bytes); }
    void RemoveKept(std::string_view name) override { m_disk.RemoveKept(name); }

private:
    // Not owned, so the disk must outlive every wrapper. Because it is a reference to the object
    // and not to its contents, tests may assign a new MemoryStorage to the disk in place and the
    // next store sees the emptied one.
    MemoryStorage& m_disk;
};

using Snapshot = std::vector<std::pair<std::string, PreferenceValue>>;

// Compares doubles by their bit pattern. With ==, 0.0 and -0.0 would count as equal, so a lost
// sign would go unnoticed.
std::uint64_t Bits(double d) {
    return engine::BitCast<std::uint64_t>(d);
}

// Counts lines of level Warning alone, so a test can allow lines of other levels. Tests that
// demand complete silence check that Lines() is empty instead. The comparison adds 0 or 1 for each
// line.
int Warnings(const LogCapture& log) {
    int n = 0;
    for (const auto& line : log.Lines())
        n += line.level == LogLevel::Warning;
    return n;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty disk. Within a test,
// the disk and the authenticator are shared by every store that Open() returns, and calling Open()
// again stands for a restart.
class PreferencesStoreTest : public ::testing::Test {
protected:
    // A store as the app would create it at start: over the shared disk, not yet loaded.
    std::unique_ptr<PreferencesStore> Open() {
        // Each call wraps the same disk anew and shares one authenticator, so a copy sealed by one
        // store verifies in the next. Values from disk appear only after the caller runs Load().
        return std::make_unique<PreferencesStore>(std::make_unique<SharedStorage>(m_disk), m_auth);
    }
    // A copy with a correct tag, for inputs that must be rejected for what they say, not for their tag.
    std::string Seal(std::string body) const { return body + "mac " + m_auth->Tag(body) + "\n"; }

    // Saves two generations, so the disk holds generation 2 as the current copy and 1 as the backup.
    void SaveTwoGenerations() {
        // Two flushes are needed because a backup comes into being only when a second write
        // replaces a first. The ASSERT lines here leave just this helper when they fail; the
        // calling test carries on, so its own checks must notice the wrong disk state.
        auto store = Open();
        store->SetInt("generation", 1);
        store->SetDouble("money", 10.5);
        ASSERT_TRUE(store->Flush());
        store->SetInt("generation", 2);
        store->SetDouble("money", 20.25);
        ASSERT_TRUE(store->Flush());
    }
    // The size check catches keys left over from generation 2 or from a partly read damaged copy.
    // The money values 10.5 and 20.25 are exact in binary, so plain equality is enough.
    void ExpectGenerationOne(const PreferencesStore& store) {
        EXPECT_EQ(store.GetInt("generation", 0), 1);
        EXPECT_EQ(store.GetDouble("money", 0), 10.5);
        EXPECT_EQ(store.Size(), 2u);
    }

    // Declared in the fixture, so it is still alive when the stores local to a test body are
    // destroyed.
    MemoryStorage m_disk;
    std::shared_ptr<const engine::MessageAuthenticator> m_auth =
        std::make_shared<ChecksumAuthenticator>("k1");
};

TEST_F(PreferencesStoreTest, AbsentKeysGiveTheDefaultAndWrittenValuesComeBack) {
    auto store = Open();
    EXPECT_EQ(store->GetInt("PipeLevel", 7), 7);
    EXPECT_EQ(store->GetDouble("money", 2.5), 2.5);
    // Asked with both defaults, so the answer must come from the argument and not from some fixed
    // value for absent keys.
    EXPECT_TRUE(store->GetBool("AD", true));
    EXPECT_FALSE(store->GetBool("AD", false));

    store->SetInt("PipeLevel", -3);
    store->SetDouble("money", 1e300);
    store->SetBool("AD", false);
    EXPECT_EQ(store->GetInt("PipeLevel", 7), -3);
    EXPECT_EQ(store->GetDouble("money", 2.5), 1e300);
    EXPECT_FALSE(store->GetBool("AD", true));
}

TEST_F(PreferencesStoreTest, KeyOfAnotherTypeGivesTheDefault) {
    auto store = Open();
    store->SetInt("i", 5);
    store->SetDouble("d", 5.0);
    store->SetBool("b", true);

    // The defaults are chosen to differ from what a conversion would give: 5 read as a double
    // would be 5.0 and read as a bool would be true, so -1.0 and false can only be the defaults.
    EXPECT_EQ(store->GetDouble("i", -1.0), -1.0);
    EXPECT_FALSE(store->GetBool("i", false));
    EXPECT_EQ(store->GetInt("d", -1), -1);
    EXPECT_FALSE(store->GetBool("d", false));
    EXPECT_EQ(store->GetInt("b", -1), -1);
    EXPECT_EQ(store->GetDouble("b", -1.0), -1.0);

    // Writing another type replaces the value and its type.
    store->SetDouble("i", 0.5);
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetDouble("i", -1.0), 0.5);
    // Still three entries: changing the type of "i" replaced its entry and did not add a second
    // one under the same key.
    EXPECT_EQ(store->Size(), 3u);
}

TEST_F(PreferencesStoreTest, KeysAreCaseSensitive) {
    auto store = Open();
    store->SetInt("PlayerLevel", 9);
    // The two spellings differ only in the case of their second letter and must name separate
    // entries, so writing one leaves the other at its value.
    EXPECT_EQ(store->GetInt("PLayerLevel", 1), 1);
    store->SetInt("PLayerLevel", 4);
    EXPECT_EQ(store->GetInt("PlayerLevel", 1), 9);
    EXPECT_EQ(store->GetInt("PLayerLevel", 1), 4);
    EXPECT_EQ(store->GetInt("playerlevel", 1), 1);
}

TEST_F(PreferencesStoreTest, EveryKeyAndValueSurvivesARestartExactly) {
    // The length is passed explicitly, since a string built from the bare literal would end at the
    // embedded zero byte and the test would store the key "a" instead.
    const std::string nulKey("a\0b", 3);
    // Long enough to need a five-digit length prefix in the saved form, far beyond the one or two
    // digits of ordinary keys.
    const std::string longKey(10000, 'x');
    const Snapshot written = {
        {"", std::int32_t{1}},
        {"with space", std::int32_t{std::numeric_limits<std::int32_t>::min()}},
        {"line\nbreak", std::int32_t{std::numeric_limits<std::int32_t>::max()}},
        {"\nmac 0000000000000000\n", std::int32_t{-1}}, // looks like the tag line
        {"EggTowerPreferences 1\n", std::int32_t{0}},   // looks like the header
        {nulKey, true},
        {"\xc3\xa9tage \xf0\x9f\xa5\x9a", false},
        {longKey, 0.1},
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"subnormal", std::numeric_limits<double>::denorm_min()},
        {"negative subnormal", -std::numeric_limits<double>::denorm_min()},
        {"max", std::numeric_limits<double>::max()},
        {"lowest", std::numeric_limits<double>::lowest()},
        {"third", 1.0 / 3.0},
    };
    {
        // This store lives in its own block and is gone before the second one opens, so whatever
        // the second returns must have come through the saved bytes.
        auto store = Open();
        for (const auto& [key, value] : written) {
            if (const auto* i = std::get_if<std::int32_t>(&value))
                store->SetInt(key, *i);
            else if (const auto* d = std::get_if<double>(&value))
                store->SetDouble(key, *d);
            else
                store->SetBool(key, std::get<bool>(value));
        }
        ASSERT_TRUE(store->Flush());
    }
    LogCapture log;
    auto store = Open();
    ASSERT_EQ(store->Load(), LoadResult::Primary);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(store->IsDirty());
    ASSERT_EQ(store->Size(), written.size());
    for (const auto& [key, value] : written) {
        SCOPED_TRACE(key.size() > 40 ? "long key" : key);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            // The default 12345 appears nowhere among the written values, so a lost key or one
            // read back with another type fails here instead of matching by luck.
            EXPECT_EQ(store->GetInt(key, 12345), *i);
        } else if (const auto* d = std::get_if<double>(&value)) {
            // Finite values are compared by bits below, which tells -0.0 from 0.0 and catches a
            // subnormal rounded to zero. The NaN branch is there because a NaN has many bit
            // patterns and doesn't equal itself.
            const double read = store->GetDouble(key, 12345.0);
            if (std::isnan(*d))
                EXPECT_TRUE(std::isnan(read));
            else
                EXPECT_EQ(Bits(read), Bits(*d));
        } else {
            // The default is the opposite of the written value, so a lost entry gives the wrong
            // answer and fails.
            EXPECT_EQ(store->GetBool(key, !std::get<bool>(value)), std::get<bool>(value));
        }
    }
}

TEST_F(PreferencesStoreTest, SavedFormIsTheDocumentedOne) {
    auto store = Open();
    store->SetBool("c d", true);
    store->SetDouble("b", 1.0);
    store->SetInt("a", -42);
    ASSERT_TRUE(store->Flush());
    // Entries come out sorted by key although they were set in the reverse order. A line holds the
    // type letter, the key's length in bytes, the key and the value; the length is what lets "c d"
    // contain a space, as the reader takes exactly 3 bytes. The double 1.0 is written as the 16
    // hex digits of its bits, so no decimal rounding can alter it.
    EXPECT_EQ(*m_disk.Primary(), Seal("EggTowerPreferences 1\n"
                                      "i 1 a -42\n"
                                      "d 1 b 3ff0000000000000\n"
                                      "b 3 c d 1\n"));
}

TEST_F(PreferencesStoreTest, EntriesAreVisitedInByteOrderOfTheirKeys) {
    auto store = Open();
    for (const char* key : {"floor_2", "b", "floor_10", "B", "a", "\xff", ""})
        store->SetInt(key, 1);
    std::vector<std::string> keys;
    store->ForEach([&](std::string_view key, const PreferenceValue&) { keys.emplace_back(key); });
    // Byte order, not alphabetical or numeric: "B" (0x42) precedes "a" (0x61), and "floor_10"
    // precedes "floor_2" because '1' is less than '2'. The key "\xff" comes last, which shows that
    // bytes are compared as unsigned values.
    EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "b", "floor_10", "floor_2", "\xff"}));
}

TEST_F(PreferencesStoreTest, FlushWritesOnlyWhenSomethingChanged) {
    auto store = Open();
    EXPECT_FALSE(store->IsDirty());
    // With nothing to save, Flush() reports success without touching the storage, so callers may
    // treat false as a real failure to save.
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(m_disk.WriteCount(), 0);

    // Zero is also what a reader might pass as the default, but creating the key is still a change
    // and has to be saved.
    store->SetDouble("money", 0.0);
    EXPECT_TRUE(store->IsDirty());
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->IsDirty());
    EXPECT_EQ(m_disk.WriteCount(), 1);

    store->SetDouble("money", 0.0); // the same value: nothing to save
    EXPECT_FALSE(store->IsDirty());
    store->SetDouble("money", -0.0); // a different bit pattern is a change
    EXPECT_TRUE(store->IsDirty());
    store->SetInt("money", 0); // so is another type
    EXPECT_TRUE(store->Flush());
    // Two changes were made since the last save, to -0.0 and then to an int, and a single write
    // covered both: the count went from 1 to 2.
    EXPECT_EQ(m_disk.WriteCount(), 2);
}

TEST_F(PreferencesStoreTest, FailedWriteKeepsTheStoreDirtyUntilARetrySucceeds) {
    auto store = Open();
    store->SetInt("PipeLevel", 3);
    m_disk.SetWritesFail(true);
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(store->IsDirty());
    // The refused write left nothing behind, so a restart at this point would find an empty disk
    // and not half a copy.
    EXPECT_FALSE(m_disk.Primary().has_value());
    m_disk.SetWritesFail(false);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->IsDirty());
    EXPECT_EQ(Open()->Load(), LoadResult::Primary);
}

TEST_F(PreferencesStoreTest, ClearEmptiesTheStoreAndIsSaved) {
    auto store = Open();
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Flush());
    store->Clear();
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_EQ(store->GetInt("a", 0), 0);
    EXPECT_TRUE(store->IsDirty());
    ASSERT_TRUE(store->Flush());
    auto reopened = Open();
    // An emptied store is saved as a valid copy with a header, a tag and no entries. It loads as
    // Primary, which keeps "cleared by the user of the store" apart from NothingSaved.
    EXPECT_EQ(reopened->Load(), LoadResult::Primary);
    EXPECT_EQ(reopened->Size(), 0u);
}

TEST_F(PreferencesStoreTest, LoadReplacesWhatTheStoreHeld) {
    SaveTwoGenerations();
    auto store = Open();
    // This value is never flushed. Load() must drop it instead of merging it with the saved
    // entries, and must leave the store clean because memory then equals the disk.
    store->SetInt("unsaved", 1);
    ASSERT_EQ(store->Load(), LoadResult::Primary);
    EXPECT_EQ(store->GetInt("unsaved", 0), 0);
    EXPECT_EQ(store->GetInt("generation", 0), 2);
    EXPECT_FALSE(store->IsDirty());
}

TEST_F(PreferencesStoreTest, NothingSavedGivesAnEmptyStoreQuietly) {
    // The capture begins before the store is created, so lines logged during construction would be
    // caught as well.
    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->Load(), LoadResult::NothingSaved);
    EXPECT_EQ(store->Size(), 0u);
    EXPECT_FALSE(store->IsDirty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PreferencesStoreTest, MissingCurrentCopyFallsBackToTheBackupWithoutAWarning) {
    // What a kill between the two renames of a file write leaves behind.
    SaveTwoGenerations();
    // The backup is untouched, and an absent current copy counts as an interrupted write instead
    // of damage. That is why the result is Backup with no warning, unlike the damaged copies
    // below.
    m_disk.SetPrimary(std::nullopt);

    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->Load(), LoadResult::Backup);
    ExpectGenerationOne(*store);
    EXPECT_EQ(Warnings(log), 0);
}

// Ways a current copy gets damaged; every one gives one warning line and the backup.
struct Damage {
    const char* name;
    // Edits the saved bytes in place. The current copy passed in is a valid generation 2, so an
    // edit may rely on finding its entries and its tag line.
    std::function<void(std::string&)> apply;
};

TEST_F(PreferencesStoreTest, DamagedCurrentCopyGivesOneWarningAndTheBackup) {
    // Some edits depend on the exact saved form. The text "i 10 generation 2" is 17 bytes long,
    // the count given to replace, and 10 is the length of the key. For the tag edit, size() - 2 is
    // the last hex digit, just before the final newline, and it swaps to a digit that surely
    // differs. Renaming the key in SaveTwoGenerations() means changing these too.
    const std::vector<Damage> damages = {
        {"emptied", [](std::string& s) { s.clear(); }},
        {"truncated by one byte", [](std::string& s) { s.pop_back(); }},
        {"truncated to half", [](std::string& s) { s.resize(s.size() / 2); }},
        {"cut before the tag line", [](std::string& s) { s.resize(s.rfind("mac ")); }},
        {"a byte appended", [](std::string& s) { s += "x"; }},
        {"a line appended", [](std::string& s) { s += "i 1 z 1\n"; }},
        {"value edited",
         [](std::string& s) { s.replace(s.find("i 10 generation 2"), 17, "i 10 generation 9"); }},
        {"tag edited", [](std::string& s) { s[s.size() - 2] = s[s.size() - 2] == '0' ? '1' : '0'; }},
        {"garbage", [](std::string& s) { s = "\x01\x02 not a saved copy at all \xff"; }},
        {"zero bytes", [](std::string& s) { s.assign(s.size(), '\0'); }},
    };
    for (const auto& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Starts each row from an empty disk, so that the two saves leave exactly generation 2 in
        // front of generation 1 and nothing from the row before.
        m_disk = MemoryStorage();
        SaveTwoGenerations();
        std::string bytes = *m_disk.Primary();
        damage.apply(bytes);
        m_disk.SetPrimary(bytes);

        LogCapture log;
        auto store = Open();
        EXPECT_EQ(store->Load(), LoadResult::Backup);
        ExpectGenerationOne(*store);
        // Exactly one line of any level, not merely one warning. It is an ASSERT because the next
        // checks index the first line.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(log.Contains("backup")) << log.Lines()[0].text;
        // Dirty, so that the next save replaces the damaged copy.
        EXPECT_TRUE(store->IsDirty());
    }
}

TEST_F(PreferencesStoreTest, EverySingleByteEditAndEveryTruncationIsCaught) {
    SaveTwoGenerations();
    const std::string good = *m_disk.Primary();
    // Puts the bytes in place of the current copy only; the backup from the setup stays, so
    // generation 1 must come back every time. A failed ASSERT leaves just this lambda, and the
    // loop goes on to the next position.
    const auto expectBackup = [&](const std::string& bytes) {
        m_disk.SetPrimary(bytes);
        LogCapture log;
        auto store = Open();
        ASSERT_EQ(store->Load(), LoadResult::Backup);
        ExpectGenerationOne(*store);
        ASSERT_EQ(Warnings(log), 1);
    };
    // Flipping the lowest bit changes any byte, for example '2' into '3'. The truncations run from
    // length 0 up to one byte short of the whole, so the intact copy is never among them.
    for (std::size_t at = 0; at < good.size(); ++at) {
        SCOPED_TRACE("byte " + std::to_string(at));
        std::string edited = good;
        edited[at] = static_cast<char>(edited[at] ^ 0x01);
        expectBackup(edited);
        expectBackup(good.substr(0, at));
    }
}

TEST_F(PreferencesStoreTest, NoUsableCopyGivesOneWarningAndAnEmptyStore) {
    SaveTwoGenerations();
    const std::string good = *m_disk.Primary();
    // An empty optional means that copy doesn't exist. The last field is a phrase the single
    // warning must contain, so that the message tells which of the three situations occurred.
    struct Case {
        const char* name;
        std::optional<std::string> primary, backup;
        const char* mentions;
    };
    const std::vector<Case> cases = {
        {"both damaged", good.substr(1), "garbage", "so is the backup copy"},
        {"damaged, no backup", good.substr(1), std::nullopt, "no backup"},
        {"missing, damaged backup", std::nullopt, good.substr(0, 10), "missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both copies are set for every row, since the row before ended with a successful flush
        // that left a good copy on the disk.
        m_disk.SetPrimary(c.primary);
        m_disk.SetBackup(c.backup);
        LogCapture log;
        auto store = Open();
        EXPECT_EQ(store->Load(), LoadResult::Discarded);
        EXPECT_EQ(store->Size(), 0u);
        EXPECT_EQ(store->GetInt("generation", -1), -1);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
        EXPECT_TRUE(log.Contains("empty preferences")) << log.Lines()[0].text;
        EXPECT_TRUE(log.Contains(c.mentions)) << log.Lines()[0].text;
        // The store still works and saves a fresh copy.
        store->SetInt("generation", 3);
        EXPECT_TRUE(store->Flush());
        EXPECT_EQ(Open()->Load(), LoadResult::Primary);
    }
}

TEST_F(PreferencesStoreTest, CopyWithAnotherKeysTagIsRejected) {
    SaveTwoGenerations();
    LogCapture log;
    PreferencesStore store(std::make_unique<SharedStorage>(m_disk),
                           std::make_shared<ChecksumAuthenticator>("k2"));
    // Both copies on the disk were tagged with "k1", so the backup fails under "k2" just as the
    // current copy does and nothing is left to load.
    EXPECT_EQ(store.Load(), LoadResult::Discarded);
    EXPECT_TRUE(log.Contains("MAC mismatch"));
}

TEST_F(PreferencesStoreTest, HandBuiltCopyWithACorrectTagIsAccepted) {
    // Proves Seal() right, so the malformed cases below fail for what they contain.
    m_disk.SetPrimary(Seal("EggTowerPreferences 1\nb 0  0\ni 1 a 1\nd 2 bb 8000000000000000\n"));
    // The body covers the odd but legal forms. In "b 0  0" the two spaces enclose a key of length
    // zero, and 8000000000000000 has only the sign bit set, which is -0.0. The keys "", "a" and
    // "bb" are in byte order, as the reader demands.
    auto store = Open();
    ASSERT_EQ(store->Load(), LoadResult::Primary);
    EXPECT_EQ(store->GetInt("a", 0), 1);
    EXPECT_EQ(Bits(store->GetDouble("bb", 1.0)), Bits(-0.0));
    // The default is true, so false can only come from the entry with the empty key.
    EXPECT_FALSE(store->GetBool("", true));
}

TEST_F(PreferencesStoreTest, MalformedCopiesAreRejectedWhole) {
    // The header is 22 bytes with its newline, and the entry "i 1 a 1\n" is 8 more. Hence the
    // offsets in the table: a bad first entry is reported at byte 22 and a bad second one at byte
    // 30. Changing the header text shifts all of them.
    const std::string header = "EggTowerPreferences 1\n";
    const std::string good = Seal(header + "i 1 a 1\n");
    struct Case {
        const char* name;
        std::string bytes;
        const char* why; // the reason the warning line gives
    };
    // Rows wrapped in Seal() carry a correct tag, so the parser itself must reject them. In "two
    // tag lines" the inner tag line sits at byte 30 and is read as an entry. In "entry without
    // newline" the tag is glued to the entry, so no line begins with "mac ". For "i 1 ab 1" the
    // key ends after "a" and a space is expected where "b" stands; for "i 3 ab 1" the key takes in
    // the space and "1" stands where the separator should be.
    const std::vector<Case> cases = {
        {"empty file", "", "empty"},
        {"garbage", "hello\nworld\n", "no MAC line"},
        {"header only, no tag", header, "no MAC line"},
        {"entries, no tag", header + "i 1 a 1\n", "no MAC line"},
        {"tag line without tag", header + "mac \n", "malformed MAC"},
        {"upper-case tag",
         [&] {
             // Upper-cases just the digits between "mac " and the final newline. The row needs a
             // tag with at least one letter from a to f, so a change of key, header or hash should
             // be checked against that. The cast to unsigned char is required because toupper is
             // undefined for negative values.
             std::string sealed = Seal(header);
             for (std::size_t i = sealed.rfind("mac ") + 4; i + 1 < sealed.size(); ++i)
                 sealed[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(sealed[i])));
             return sealed;
         }(),
         "malformed MAC"},
        {"no final newline", good.substr(0, good.size() - 1), "incomplete last line"},
        {"bytes after the tag", good + "x", "incomplete last line"},
        {"a line after the tag", good + "i 1 b 1\n", "no MAC line"},
        {"two tag lines", Seal(good), "bad entry at byte 30"},
        {"wrong version", Seal("EggTowerPreferences 2\ni 1 a 1\n"), "unsupported version"},
        {"another file type", Seal("SomethingElse 1\ni 1 a 1\n"), "not a preferences file"},
        {"carriage returns", Seal("EggTowerPreferences 1\r\ni 1 a 1\r\n"), "unsupported version"},
        {"huge length prefix", Seal(header + "i 18446744073709551615 a 1\n"), "bad entry at byte 22"},
        {"length prefix over 64 bits", Seal(header + "i 99999999999999999999999 a 1\n"),
         "bad entry at byte 22"},
        {"length past the end", Seal(header + "i 100 a 1\n"), "bad entry at byte 22"},
        {"length one short", Seal(header + "i 1 ab 1\n"), "bad entry at byte 22"},
        {"length one long", Seal(header + "i 3 ab 1\n"), "bad entry at byte 22"},
        {"length with leading zero", Seal(header + "i 01 a 1\n"), "bad entry at byte 22"},
        {"negative length", Seal(header + "i -1 a 1\n"), "bad entry at byte 22"},
        {"no length", Seal(header + "i  a 1\n"), "bad entry at byte 22"},
        {"unknown type", Seal(header + "s 1 a 1\n"), "bad entry at byte 22"},
        {"entry without newline", Seal(header + "i 1 a 1"), "no MAC line"},
        {"blank line", Seal(header + "\n"), "bad entry at byte 22"},
        {"int above int32", Seal(header + "i 1 a 2147483648\n"), "bad entry at byte 22"},
        {"int below int32", Seal(header + "i 1 a -2147483649\n"), "bad entry at byte 22"},
        {"int with plus", Seal(header + "i 1 a +5\n"), "bad entry at byte 22"},
        {"int with leading zero", Seal(header + "i 1 a 007\n"), "bad entry at byte 22"},
        {"negative zero int", Seal(header + "i 1 a -0\n"), "bad entry at byte 22"},
        {"int with fraction", Seal(header + "i 1 a 1.5\n"), "bad entry at byte 22"},
        {"empty int", Seal(header + "i 1 a \n"), "bad entry at byte 22"},
        {"double too short", Seal(header + "d 1 a 3ff\n"), "bad entry at byte 22"},
        {"double too long", Seal(header + "d 1 a 3ff00000000000000\n"), "bad entry at byte 22"},
        {"double upper-case", Seal(header + "d 1 a 3FF0000000000000\n"), "bad entry at byte 22"},
        {"double as decimal", Seal(header + "d 1 a 1.0\n"), "bad entry at byte 22"},
        {"bool 2", Seal(header + "b 1 a 2\n"), "bad entry at byte 22"},
        {"bool as word", Seal(header + "b 1 a true\n"), "bad entry at byte 22"},
        {"repeated key", Seal(header + "i 1 a 1\ni 1 a 2\n"), "bad entry at byte 30"},
        {"repeated key of another type", Seal(header + "i 1 a 1\nb 1 a 1\n"), "bad entry at byte 30"},
        {"keys out of order", Seal(header + "i 1 b 1\ni 1 a 1\n"), "bad entry at byte 30"},
        {"good entry then bad one", Seal(header + "i 1 a 1\ni 1 b x\n"), "bad entry at byte 30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty disk means no backup to fall back on, so each rejection ends as Discarded and
        // the warning gives the reason for the current copy.
        m_disk = MemoryStorage();
        m_disk.SetPrimary(c.bytes);
        LogCapture log;
        auto store = Open();
        EXPECT_EQ(store->Load(), LoadResult::Discarded);
        EXPECT_EQ(store->Size(), 0u);
        ASSERT_EQ(log.Lines().size(), 1u);
        // The parentheses make the match cover the whole reason. Without them "empty" would also
        // be found in the words "empty preferences" of the same warning.
        EXPECT_TRUE(log.Contains(std::string("(") + c.why + ")")) << log.Lines()[0].text;
    }
}

TEST_F(PreferencesStoreTest, RandomBodiesWithCorrectTagsNeverBreakTheParser) {
    // Bodies made of the format's own characters reach deep into the parser past the tag check.
    std::mt19937 random(20240611);
    // Holds the type letters, the lower-case hex digits, the space, the minus sign and the
    // newline. Bodies of these get past the first character checks far more often than arbitrary
    // bytes would.
    const std::string alphabet = "idb 0123456789abcdef-\n";
    // Both ends of this distribution are inclusive, hence the - 1; the full size would index one
    // past the last character.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    // A length of 0 leaves the header alone, which is a valid copy of an empty store.
    std::uniform_int_distribution<int> length(0, 40);
    LogCapture log; // keeps the warnings off the test output
    for (int round = 0; round < 3000; ++round) {
        std::string body = "EggTowerPreferences 1\n";
        for (int n = length(random); n > 0; --n)
            body += alphabet[pick(random)];
        m_disk.SetPrimary(Seal(body));
        auto store = Open();
        const LoadResult result = store->Load();
        // These two are the possible outcomes here: a current copy is present, so NothingSaved is
        // ruled out, and no backup was ever written in this test.
        ASSERT_TRUE(result == LoadResult::Primary || result == LoadResult::Discarded) << body;
        if (result == LoadResult::Primary) {
            // Each set of values has one saved form: what was accepted saves back to the same bytes.
            MemoryStorage resaved;
            // Saves to a disk of its own but with the same authenticator, so equal bodies also get
            // equal tags and the whole copies can be compared.
            PreferencesStore copy(std::make_unique<SharedStorage>(resaved), m_auth);
            store->ForEach([&](std::string_view key, const PreferenceValue& value) {
                if (const auto* i = std::get_if<std::int32_t>(&value))
                    copy.SetInt(key, *i);
                else if (const auto* d = std::get_if<double>(&value))
                    copy.SetDouble(key, *d);
                else
                    copy.SetBool(key, std::get<bool>(value));
            });
            // An empty store is left out because nothing was set on the copy. It isn't dirty,
            // Flush() would write nothing, and there would be no saved bytes to compare.
            if (store->Size() > 0) {
                ASSERT_TRUE(copy.Flush());
                EXPECT_EQ(resaved.Primary(), Seal(body));
            }
        }
    }
}

TEST(PreferencesStoreWithoutStorage, KeepsValuesInMemoryAndReportsFlushFailure) {
    LogCapture log;
    // Both the storage and the authenticator may be null. The store says so once when it is
    // created and then works as plain memory; Flush() returns false because the value has nowhere
    // to go.
    PreferencesStore store(nullptr, nullptr);
    EXPECT_EQ(log.Count("no storage"), 1);
    EXPECT_EQ(store.Load(), LoadResult::NothingSaved);
    store.SetInt("a", 2);
    EXPECT_EQ(store.GetInt("a", 0), 2);
    EXPECT_FALSE(store.Flush());
}

TEST(MemoryStorage, WriteKeepsTheReplacedCopyAsBackup) {
    MemoryStorage storage;
    EXPECT_FALSE(storage.ReadPrimary());
    EXPECT_FALSE(storage.ReadBackup());
    EXPECT_TRUE(storage.Write("one"));
    EXPECT_EQ(storage.ReadPrimary(), "one");
    EXPECT_FALSE(storage.ReadBackup());
    EXPECT_TRUE(storage.Write("two"));
    EXPECT_EQ(storage.ReadPrimary(), "two");
    EXPECT_EQ(storage.ReadBackup(), "one");
    storage.SetWritesFail(true);
    EXPECT_FALSE(storage.Write("three"));
    // A failed write must change neither copy. If the current copy were moved to the backup before
    // the failure, "one" would already be lost.
    EXPECT_EQ(storage.ReadPrimary(), "two");
    EXPECT_EQ(storage.ReadBackup(), "one");
    // Three writes were asked for but the refused one isn't counted. AttemptCount(), used further
    // down, includes refused ones.
    EXPECT_EQ(storage.WriteCount(), 2);
}

TEST(MessageAuthenticator, VerifyAcceptsOnlyTheExactTag) {
    const ChecksumAuthenticator auth("k");
    const std::string tag = auth.Tag("data");
    EXPECT_TRUE(auth.Verify("data", tag));
    EXPECT_FALSE(auth.Verify("datA", tag));
    // The tag has to match in full: one that is shorter, longer or empty is refused just like one
    // with a wrong digit.
    EXPECT_FALSE(auth.Verify("data", tag.substr(1)));
    EXPECT_FALSE(auth.Verify("data", tag + "0"));
    EXPECT_FALSE(auth.Verify("data", ""));
    std::string edited = tag;
    // Picks a replacement that differs from whatever the last digit is, so the edit can't leave
    // the tag as it was.
    edited.back() = edited.back() == 'a' ? 'b' : 'a';
    EXPECT_FALSE(auth.Verify("data", edited));
}

} // namespace

// --- values the store refuses ---------------------------------------------------------

namespace {
// A rule as a game would set it: "level" is 1 to 300, "money" is not negative.
bool SmallRule(std::string_view key, const PreferenceValue& value) {
    if (key == "level") {
        // A value of another type gives a null pointer here and is refused, so the double 5.0
        // fails even though 5 lies within 1 to 300.
        const auto* i = std::get_if<std::int32_t>(&value);
        return i && *i >= 1 && *i <= 300;
    }
    if (key == "money") {
        const auto* d = std::get_if<double>(&value);
        // A NaN fails the comparison and is refused with the negatives. Positive infinity would
        // pass this line; the store turns it away by itself, as the "any" rows of the next test
        // show.
        return d && *d >= 0;
    }
    // Keys the rule doesn't know are accepted, so a refusal for one of them comes from the store's
    // own check.
    return true;
}
} // namespace

TEST_F(PreferencesStoreTest, RefusedValuesAreNotWrittenAndEachKeyIsWarnedAboutOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* key;
        PreferenceValue refused;
    };
    // The rule accepts anything under "any", so its three rows test the store's built-in refusal
    // of NaN and infinities. The other rows test the rule.
    const Case cases[] = {
        {"any", nan}, {"any", inf}, {"any", -inf}, {"money", -0.01}, {"money", nan},
        {"level", std::int32_t{0}}, {"level", std::int32_t{301}}, {"level", 5.0}, // another type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto store = Open();
        store->SetRule(SmallRule);
        store->SetInt("level", 7);
        store->SetDouble("money", 3);
        store->SetDouble("any", 1);
        // Saves the accepted values first, so the store is clean and any later dirtiness would
        // have to come from a refused value.
        ASSERT_TRUE(store->Flush());
        LogCapture log;
        // Three tries at the same value must give one warning in total. A game that sets a bad
        // value every frame would otherwise fill the log.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The rows hold ints and doubles but no bool, so whatever isn't an int can be fetched
            // as a double.
            if (const auto* i = std::get_if<std::int32_t>(&c.refused))
                store->SetInt(c.key, *i);
            else
                store->SetDouble(c.key, std::get<double>(c.refused));
        }
        EXPECT_FALSE(store->IsDirty()) << "nothing changed";
        EXPECT_EQ(store->GetInt("level", 0), 7);
        EXPECT_EQ(store->GetDouble("money", 0), 3);
        EXPECT_EQ(store->GetDouble("any", 0), 1);
        EXPECT_EQ(Warnings(log), 1);
        EXPECT_EQ(log.Count("\"" + std::string(c.key) + "\""), 1);
    }
}

TEST_F(PreferencesStoreTest, ACopyHoldingRefusedValuesCountsAsDamaged) {
    // The hex digits 4059000000000000 are the bits of 100.0: the exponent field 0x405 gives 2^6
    // and the fraction 1.5625, and 64 x 1.5625 is 100. With the sign bit set they begin with c059
    // and mean -100, while 7ff8000000000000 is a NaN.
    const std::string soundBackup = Seal("EggTowerPreferences 1\ni 5 level 40\nd 5 money 4059000000000000\n");
    const std::string refusedBackup = Seal("EggTowerPreferences 1\ni 5 level 999\n");
    // money = -100, level = 50: signed, so only the values give it away.
    const std::string edited = Seal("EggTowerPreferences 1\ni 5 level 50\nd 5 money c059000000000000\n");
    const std::string nanEdited = Seal("EggTowerPreferences 1\ni 5 level 50\nd 5 money 7ff8000000000000\n");
    struct Case {
        const char* name;
        std::string primary;
        std::optional<std::string> backup;
        LoadResult result;
        std::int32_t level;
        double money; // -1: absent
    };
    // A correctly tagged current copy with a refused value counts as damaged, and a sound backup
    // wins over it: level 40 and money 100. With no sound backup, the refused entries alone are
    // dropped and the result is Repaired, so level 50 stays and money is absent. In the last row
    // the current copy is unreadable, so the backup is repaired instead; its level 999 is dropped,
    // which leaves both keys absent.
    const Case cases[] = {
        {"sound backup", edited, soundBackup, LoadResult::Backup, 40, 100},
        {"NaN, sound backup", nanEdited, soundBackup, LoadResult::Backup, 40, 100},
        {"no backup", edited, std::nullopt, LoadResult::Repaired, 50, -1},
        {"damaged backup", edited, soundBackup.substr(0, 30), LoadResult::Repaired, 50, -1},
        {"refused backup", edited, refusedBackup, LoadResult::Repaired, 50, -1},
        {"damaged primary, refused backup", "garbage", refusedBackup, LoadResult::Repaired, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_disk.SetPrimary(c.primary);
        m_disk.SetBackup(c.backup);
        LogCapture log;
        auto store = Open();
        // Set before loading, the rule finds nothing to object to and returns Primary. It then
        // takes part in the Load() that follows.
        EXPECT_EQ(store->SetRule(SmallRule), LoadResult::Primary); // nothing loaded yet
        EXPECT_EQ(store->Load(), c.result);
        EXPECT_EQ(store->GetInt("level", -1), c.level);
        EXPECT_EQ(store->GetDouble("money", -1), c.money);
        EXPECT_TRUE(store->IsDirty()) << "the next flush replaces the damaged copy";
        EXPECT_EQ(log.Count("cannot reach"), 1);
    }
}

TEST_F(PreferencesStoreTest, ARuleSetAfterLoadingAppliesToWhatWasLoaded) {
    m_disk.SetPrimary(Seal("EggTowerPreferences 1\ni 5 level 50\nd 5 money c059000000000000\n"));
    m_disk.SetBackup(Seal("EggTowerPreferences 1\ni 5 level 40\nd 5 money 4059000000000000\n"));
    auto store = Open();
    // Without a rule, money = -100 is an ordinary value with a correct tag, so the current copy
    // loads as Primary.
    ASSERT_EQ(store->Load(), LoadResult::Primary);
    LogCapture log;
    // Setting the rule checks what is already in memory and goes through the same fallback as a
    // load. Its return value replaces the earlier load result, so a caller that shows the result
    // to the player has to look at both.
    EXPECT_EQ(store->SetRule(SmallRule), LoadResult::Backup);
    EXPECT_EQ(store->GetInt("level", -1), 40);
    EXPECT_EQ(log.Count("\"money\""), 1);
}

TEST_F(PreferencesStoreTest, AFailedSaveWaitsForTheNextChangeAndTellsItsReasonOnce) {
    auto store = Open();
    store->SetDouble("money", 1);
    ASSERT_TRUE(store->Flush());
    m_disk.SetWritesFail(true, "Read-only file system");
    LogCapture log;
    store->SetDouble("money", 2);
    for (int frame = 0; frame < 600; ++frame) // ten seconds of frames, each flushing when due
        if (store->FlushDue()) store->Flush();
    // One successful write from the setup and one refused. After the refusal FlushDue() stays
    // false until a value changes, so the remaining frames don't try again.
    EXPECT_EQ(m_disk.AttemptCount(), 2) << "one attempt, not one a frame";
    EXPECT_TRUE(store->SavingFails());
    EXPECT_EQ(store->SaveError(), "Read-only file system");
    EXPECT_EQ(log.Count("progress cannot be saved: Read-only file system"), 1);
    // The next save point tries again, quietly while the reason stays the same.
    store->SetDouble("money", 3);
    for (int frame = 0; frame < 600; ++frame)
        if (store->FlushDue()) store->Flush();
    EXPECT_EQ(m_disk.AttemptCount(), 3);
    // The line count covers both failures: the second had the same reason and added nothing.
    EXPECT_EQ(log.Lines().size(), 1u);
    // Unchanged values are no save point.
    store->SetDouble("money", 3);
    // The store still holds unsaved values from the failed save, but writing an equal value isn't
    // a change and so doesn't make another attempt due.
    EXPECT_FALSE(store->FlushDue());
    m_disk.SetWritesFail(false);
    store->SetDouble("money", 4);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->SavingFails());
    // Success clears the stored reason, so SaveError() describes a failure that is still going on
    // and not the last one that ever happened.
    EXPECT_EQ(store->SaveError(), "");
    EXPECT_EQ(log.Count("saving works again"), 1);
    EXPECT_EQ(Open()->Load(), LoadResult::Primary);
}

// --- trust: verified writes, damaged copies kept aside, rolling backups ----------------

TEST_F(PreferencesStoreTest, AWriteThatReadsBackDifferentlyIsAFailedSave) {
    auto store = Open();
    store->SetInt("generation", 1);
    ASSERT_TRUE(store->Flush());
    // From here the storage keeps other bytes than it was given. Flush() finds this by reading the
    // copy back after writing, so the write's own result isn't enough to count as saved.
    m_disk.SetWritesGarbled(true);
    LogCapture log;
    store->SetInt("generation", 2);
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(store->SavingFails());
    EXPECT_NE(store->SaveError().find("reads back differently"), std::string::npos) << store->SaveError();
    EXPECT_TRUE(store->IsDirty()) << "the values are still to be saved";
    // The previous copy is intact as the backup: a restart finds generation 1.
    auto restarted = Open();
    // The garbled copy went in as the current one and pushed generation 1 to the backup. Loading
    // rejects the garbled copy and falls back.
    EXPECT_EQ(restarted->Load(), LoadResult::Backup);
    EXPECT_EQ(restarted->GetInt("generation", 0), 1);
    m_disk.SetWritesGarbled(false);
    store->SetInt("generation", 3);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->SavingFails());
}

// Each row damages one or both copies, loads, saves twice and then starts again over the same
// damaged bytes. The last field is the number of damaged copies that must be kept aside, one for
// each copy that failed to load.
TEST_F(PreferencesStoreTest, ACopyThatFailsToLoadIsKeptAsideAndNeverSavedOver) {
    struct Case {
        const char* name;
        bool damagePrimary, damageBackup;
        LoadResult result;
        int kept;
    };
    const Case cases[] = {
        {"current copy damaged", true, false, LoadResult::Backup, 1},
        {"both damaged", true, true, LoadResult::Discarded, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_disk = MemoryStorage();
        SaveTwoGenerations();
        const std::string good = *m_disk.Backup();
        const std::string damaged = m_disk.Primary()->substr(0, 30);
        if (c.damagePrimary) m_disk.SetPrimary(damaged);
        if (c.damageBackup) m_disk.SetBackup(good.substr(1));
        std::int64_t now = 1798000000; // 2026-12-23 04:26:40 UTC
        LogCapture log;
        auto store = Open();
        // The clock must be set before Load(), because the name of a kept copy takes its time from
        // it. The lambda refers to the local variable, so advancing that variable moves the
        // store's clock too.
        store->SetWallClock([&] { return now; });
        EXPECT_EQ(store->Load(), c.result);
        EXPECT_TRUE(log.Contains("kept as damaged-20261223-042640")) << log.Lines()[0].text;
        ASSERT_EQ(m_disk.Kept().count("damaged-20261223-042640"), 1u);
        EXPECT_EQ(m_disk.Kept().at("damaged-20261223-042640"), damaged) << "kept byte for byte, its time in the name";
        // The first save keeps the good backup: the damaged copy is not demoted over it.
        store->SetInt("generation", 3);
        ASSERT_TRUE(store->Flush());
        // An ordinary save moves the current copy to the backup. After a damaged load the first
        // save must skip that step, or the only good copy would be overwritten by the damaged
        // bytes just kept aside.
        if (!c.damageBackup) {
            EXPECT_EQ(*m_disk.Backup(), good);
        }
        now += 5;
        store->SetInt("generation", 4);
        ASSERT_TRUE(store->Flush());
        EXPECT_EQ(Open()->Load(), LoadResult::Primary);
        int damagedKept = 0;
        for (const auto& entry : store->History().List())
            damagedKept += entry.kind == engine::SaveHistory::Kind::Damaged;
        EXPECT_EQ(damagedKept, c.kept);
        // A second start over the same damaged bytes keeps them once, not twice.
        m_disk.SetPrimary(damaged);
        // Loads the same damaged bytes 100 seconds later. A copy already kept is recognised by its
        // contents and not by its time, so the count of damaged entries stays the same.
        auto again = Open();
        again->SetWallClock([&] { return now + 100; });
        again->Load();
        int afterAgain = 0;
        for (const auto& entry : again->History().List())
            afterAgain += entry.kind == engine::SaveHistory::Kind::Damaged;
        EXPECT_EQ(afterAgain, c.kept);
    }
}

TEST_F(PreferencesStoreTest, RollingBackupsKeepFiveRecentAMinuteApartAndOneADayForAWeek) {
    using Kind = engine::SaveHistory::Kind;
    std::int64_t now = 1798000000;
    auto store = Open();
    store->SetWallClock([&] { return now; });
    // A save every 20 seconds for ten minutes: a recent backup at most once a minute.
    for (int i = 0; i < 30; ++i, now += 20) {
        // The 30 saves fall at 0, 20, 40 and so on up to 580 seconds. A changed value is needed
        // each time, since a flush without changes writes nothing.
        store->SetInt("save", i);
        ASSERT_TRUE(store->Flush());
    }
    std::vector<engine::SaveHistory::Entry> recent;
    for (const auto& entry : store->History().List())
        if (entry.kind == Kind::Recent) recent.push_back(entry);
    ASSERT_EQ(recent.size(), 5u);
    // The list runs from newest to oldest, so each time minus the next one is positive. At 20
    // seconds between saves, a gap of at least 60 means every third save at most is kept.
    for (std::size_t i = 0; i + 1 < recent.size(); ++i) EXPECT_GE(recent[i].time - recent[i + 1].time, 60);
    // The newest recent backup is the save of minute nine: saves 27 (and 28, 29 came too soon).
    auto newest = Open();
    ASSERT_TRUE(newest->RestoreBackup(recent[0].name));
    // Save 27 was made 540 seconds after the start. Saves 28 and 29 followed 20 and 40 seconds
    // after it, less than the required minute.
    EXPECT_EQ(newest->GetInt("save", -1), 27);

    // Ten days of one save a day: one daily backup each, the last seven kept.
    for (int day = 0; day < 10; ++day, now += 86400) {
        // The clock now moves 86400 seconds per save, so each one falls on a new calendar day. Ten
        // days are tried so that the three oldest daily copies have to give way to the limit of
        // seven.
        store->SetInt("day", day);
        ASSERT_TRUE(store->Flush());
    }
    int daily = 0;
    for (const auto& entry : store->History().List()) daily += entry.kind == Kind::Daily;
    EXPECT_EQ(daily, 7);
    // Each copy is a whole saved copy that loads with the store's own checks.
    for (const auto& entry : store->History().List()) {
        SCOPED_TRACE(entry.name);
        // The time of an entry is the one written in its name, so the order of the backups
        // survives without any separate index.
        EXPECT_EQ(engine::SaveHistory::Parse(entry.name)->time, entry.time);
        EXPECT_TRUE(Open()->RestoreBackup(entry.name));
    }
}

TEST_F(PreferencesStoreTest, ARestoreIsItselfBackedUpSoItCanBeUndone) {
    std::int64_t now = 1798000000;
    auto store = Open();
    store->SetWallClock([&] { return now; });
    store->SetDouble("money", 100);
    // Nothing has been flushed in this test, so the backup must be made from the values in memory
    // and not from a copy on the disk.
    ASSERT_TRUE(store->KeepBackup(engine::SaveHistory::Kind::Prestige));
    const std::string prestige = store->History().List().front().name;
    EXPECT_EQ(prestige, "prestige-20261223-042640");
    store->SetDouble("money", 5);
    // Moves the clock on, so the backup made by the restore gets a later time than the prestige
    // one and comes first in the list.
    now += 30;
    ASSERT_TRUE(store->RestoreBackup(prestige));
    EXPECT_EQ(store->GetDouble("money", 0), 100);
    // A restore changes memory only; the restored values reach the current copy with the next
    // flush.
    EXPECT_TRUE(store->IsDirty());
    // The progress the restore replaced is the newest backup now.
    const auto undo = store->History().List().front();
    EXPECT_EQ(undo.kind, engine::SaveHistory::Kind::Recent);
    // Restoring the automatic backup brings back 5, the value that the first restore had replaced.
    ASSERT_TRUE(store->RestoreBackup(undo.name));
    EXPECT_EQ(store->GetDouble("money", 0), 5);
    // A kept copy changed by anyone is refused and changes nothing.
    m_disk.WriteKept(prestige, "EggTowerPreferences 1\nd 5 money 4059000000000000\nmac 0\n");
    LogCapture log;
    // The kept copy written above has readable entries but a tag that doesn't fit, and the second
    // name doesn't parse as a backup name. Both are refused before any value is touched, and each
    // refusal logs its own line.
    EXPECT_FALSE(store->RestoreBackup(prestige));
    EXPECT_FALSE(store->RestoreBackup("recent-nonsense"));
    EXPECT_EQ(store->GetDouble("money", 0), 5);
    EXPECT_EQ(log.Count("cannot be restored"), 2);
}

TEST(SaveHistory, NamesCarryKindAndTimeAndOthersAreIgnored) {
    using engine::SaveHistory;
    // Time 0 is the start of the Unix epoch, and the name gives it in UTC, so names don't depend
    // on the time zone of the device.
    EXPECT_EQ(SaveHistory::NameOf(SaveHistory::Kind::Daily, 0), "daily-19700101-000000");
    // The rejected names have, in turn, month 13, a seven-digit date with a seven-digit time, no
    // kind or time at all, hour 24 with minute 60, an unknown kind, a letter among the digits, and
    // 30 February. The last one shows that a day is checked against its month and isn't rolled
    // over into March.
    for (const char* bad : {"recent-20261323-000000", "recent-2026122-0000000", "bak", "recent-20261223-246000",
                            "other-20261223-000000", "recent-20261223-00000x", "daily-20260230-120000"})
        EXPECT_FALSE(SaveHistory::Parse(bad)) << bad;
    const auto parsed = SaveHistory::Parse("prestige-20261223-042640");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->kind, SaveHistory::Kind::Prestige);
    // The inverse of the naming: 1798000000 is 20810 whole days plus 16000 seconds, and 16000
    // seconds is 4 hours, 26 minutes and 40 seconds.
    EXPECT_EQ(parsed->time, 1798000000);
}
