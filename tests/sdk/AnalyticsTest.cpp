/*
 * Checks the analytics service the game sends its events to: how one is installed for the whole
 * process, which event identifiers are accepted, and how events become lines of JSON in a file.
 * The installed service is shared state, so its tests put the default back when they end. One
 * table of identifiers serves both the check itself and the file service, which must agree on
 * every entry. The file tests hold the clock and capture the log, so they can compare whole lines
 * and count warnings exactly.
 */
#include "sdk/analytics/Analytics.h"
#include "sdk/analytics/FileAnalytics.h"
#include "sdk/analytics/RecordingAnalytics.h"

#include "tests/support/TempFolder.h"
#include "engine/log/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using testing_support::TempFolder;
using namespace std::chrono_literals;

// ---- The installed service ----------------------------------------------------------

class CurrentAnalyticsTest : public ::testing::Test {
protected:
    // Runs even when a test fails, so a recorder installed by one test does not receive the events
    // of the next.
    void TearDown() override { sdk::Analytics::Install(nullptr); }
};

TEST_F(CurrentAnalyticsTest, DefaultSinkDropsEventsAndInstallReplacesIt) {
    auto& dropping = sdk::Analytics::Current();
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so this shows
    // the default is not a recorder.
    EXPECT_EQ(dynamic_cast<sdk::RecordingAnalytics*>(&dropping), nullptr);
    dropping.Initialize();
    dropping.DesignEvent("Prestige");
    dropping.DesignEvent("Floor:NewFloor", 2.0f);

    // InstallNew both creates the recorder and makes it current; the reference it returns is for
    // reading back what was sent.
    auto& recorder = sdk::RecordingAnalytics::InstallNew();
    EXPECT_EQ(&sdk::Analytics::Current(), &recorder);
    sdk::Analytics::Current().DesignEvent("Prestige");
    EXPECT_EQ(recorder.Count("Prestige"), 1);

    sdk::Analytics::Install(nullptr);
    // The addresses are compared: installing null brings back the same default object, not a new
    // one of the same kind.
    EXPECT_EQ(&sdk::Analytics::Current(), &dropping);
}

TEST_F(CurrentAnalyticsTest, RecorderKeepsEventsInOrderWithValueOnlyWhenGiven) {
    auto& recorder = sdk::RecordingAnalytics::InstallNew();
    auto& analytics = sdk::Analytics::Current();
    analytics.Initialize();
    analytics.DesignEvent("Floor:NewFloor", 4.0f);
    analytics.DesignEvent("AD:Banner:Loaded");
    // A value of 0 is still a value. It must be kept as 0 and not be confused with the event
    // before it, which was sent without one.
    analytics.DesignEvent("Floor:NewFloor", 0.0f);

    using Event = sdk::RecordingAnalytics::Event;
    const std::vector<Event> expected{
        {"Floor:NewFloor", 4.0f}, {"AD:Banner:Loaded", std::nullopt}, {"Floor:NewFloor", 0.0f}};
    EXPECT_EQ(recorder.Events(), expected);
    EXPECT_EQ(recorder.InitializeCount(), 1);
    // Events are counted by identifier alone, so the ones with values 4 and 0 both count.
    EXPECT_EQ(recorder.Count("Floor:NewFloor"), 2);

    recorder.Clear();
    EXPECT_TRUE(recorder.Events().empty());
    // Clear resets the count of Initialize calls as well as the events.
    EXPECT_EQ(recorder.InitializeCount(), 0);
}

// ---- Identifiers ---------------------------------------------------------------------

struct IdCase {
    const char* name;
    // A std::string and not a C string, so that an entry can hold a NUL byte in the middle.
    std::string id;
    bool wellFormed;
};

const std::vector<IdCase>& IdCases() {
    // The rule these entries pin down: 1 to 64 bytes of valid UTF-8 with no control characters,
    // whether below U+0020, DEL, or U+0080 to U+009F. Quotes and backslashes are allowed, since
    // they can be escaped when written.
    static const std::vector<IdCase> cases{
        {"empty", "", false},
        {"line break", "\n", false},
        {"65 bytes", std::string(65, 'a'), false},
        {"64 bytes", std::string(64, 'a'), true},
        {"tab inside", "a\tb", false},
        {"NUL inside", std::string("a\0b", 3), false},
        {"DEL", "Floor\x7f", false},
        {"C1 control U+0085", "a\xc2\x85", false},
        {"two-byte letters, 64 bytes",
         [] {
             // 32 letters of two bytes each make exactly 64 bytes, the longest identifier
             // accepted.
             std::string s;
             for (int i = 0; i < 32; ++i)
                 s += "\xc3\xa9";
             return s;
         }(),
         true},
        {"two-byte letters, 66 bytes",
         [] {
             // 33 letters make 66 bytes: refused although far fewer than 64 characters, because
             // the limit counts bytes.
             std::string s;
             for (int i = 0; i < 33; ++i)
                 s += "\xc3\xa9";
             return s;
         }(),
         false},
        {"invalid UTF-8 byte", "a\xff", false},
        {"truncated UTF-8", "a\xc3", false},
        {"overlong UTF-8", "\xe0\x80\xaf", false},
        {"UTF-16 surrogate", "\xed\xa0\x80", false},
        {"punctuation and quotes", "AD:RewardBased:\"Rewarded\"\\", true},
    };
    return cases;
}

TEST(AnalyticsIdTest, WellFormedIdentifiers) {
    for (const auto& c : IdCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sdk::Analytics::IsWellFormedId(c.id), c.wellFormed);
    }
}

// ---- File service --------------------------------------------------------------------

class FileAnalyticsTest : public ::testing::Test {
protected:
    // Reads the file from disk each time, so a test sees only what the service has really written
    // out.
    std::vector<std::string> Lines() const { return TempFolder::ReadLines(m_file); }
    // Counts all warnings since the fixture was built, so a test that needs the warnings of one
    // call compares before and after.
    int Warnings() const {
        int n = 0;
        for (const auto& line : m_log.Lines())
            if (line.level == engine::LogLevel::Warning) ++n;
        return n;
    }
    // Builds the exact line expected in the file. The identifier must come already quoted and
    // escaped, and an empty value leaves the field out: time 5, "A" and "3" give
    // {"time":5,"id":"A","value":3}.
    static std::string Line(std::int64_t time, const std::string& idJson, const std::string& value = {}) {
        std::string line = "{\"time\":" + std::to_string(time) + ",\"id\":" + idJson;
        if (!value.empty()) line += ",\"value\":" + value;
        return line + "}";
    }

    // The order of these members matters. The log capture comes first so that it is running before
    // the service is built and outlives it, and the service comes last because it uses the path
    // and the clock above it.
    engine::LogCapture m_log;
    TempFolder m_folder;
    std::filesystem::path m_file = m_folder / "events.jsonl";
    std::chrono::sys_seconds m_now{1'700'000'000s};
    // The clock reads m_now at each call, so a test moves time by changing that field.
    sdk::FileAnalytics m_analytics{m_file, [this] { return m_now; }};
};

TEST_F(FileAnalyticsTest, EventWithoutValueHasNoValueField) {
    m_analytics.Initialize();
    m_analytics.DesignEvent("Prestige");
    EXPECT_EQ(Lines(), std::vector<std::string>{Line(1'700'000'000, "\"Prestige\"")});
    // Checked on the raw bytes, because a list of lines need not show whether the last one was
    // ended.
    EXPECT_EQ(TempFolder::ReadAll(m_file).back(), '\n');
}

// Numbers must be formatted as floats. Widened to double first, 0.1f would come out as
// 0.10000000149011612.
TEST_F(FileAnalyticsTest, ValueIsWrittenAsTheShortestExactNumber) {
    const std::vector<std::pair<float, std::string>> cases{
        {3.0f, "3"}, {1.5f, "1.5"},    {0.1f, "0.1"},           {-2.25f, "-2.25"},
        {0.0f, "0"}, {1e20f, "1e+20"}, {123456.7f, "123456.7"}, {16777216.0f, "16777216"},
    };
    std::vector<std::string> expected;
    for (const auto& [value, text] : cases) {
        // Initialize has not been called: the first event opens the file by itself.
        m_analytics.DesignEvent("Floor:NewFloor", value);
        expected.push_back(Line(1'700'000'000, "\"Floor:NewFloor\"", text));
    }
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(FileAnalyticsTest, EachLineCarriesTheClockAtItsEvent) {
    m_analytics.DesignEvent("AD:Interstitial:Loaded");
    m_now += 61s;
    m_analytics.DesignEvent("Game:Pipe:Upgrade", 7.0f);
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line(1'700'000'000, "\"AD:Interstitial:Loaded\""),
                                                 Line(1'700'000'061, "\"Game:Pipe:Upgrade\"", "7")}));
}

TEST_F(FileAnalyticsTest, EachLineIsOnDiskAsSoonAsItIsSent) {
    // Read back while the service still holds the file open: nothing may wait in a buffer.
    m_analytics.DesignEvent("Ad2XIncome");
    EXPECT_EQ(Lines().size(), 1u);
    m_analytics.DesignEvent("Prestige");
    EXPECT_EQ(Lines().size(), 2u);
}

TEST_F(FileAnalyticsTest, AppendsToAnExistingFile) {
    // The earlier line must survive, so the file has to be opened for appending and not truncated.
    TempFolder::Write(m_file, "{\"time\":1,\"id\":\"Earlier\"}\n");
    m_analytics.DesignEvent("Prestige");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"{\"time\":1,\"id\":\"Earlier\"}",
                                                 Line(1'700'000'000, "\"Prestige\"")}));
}

TEST_F(FileAnalyticsTest, QuotesAndBackslashesAreEscapedAndUtf8IsKept) {
    m_analytics.DesignEvent("Say \"hi\"\\now");
    m_analytics.DesignEvent("\xc3\x89tage:\xe2\x82\xac");
    EXPECT_EQ(Lines(), (std::vector<std::string>{Line(1'700'000'000, R"("Say \"hi\"\\now")"),
                                                 Line(1'700'000'000, "\"\xc3\x89tage:\xe2\x82\xac\"")}));
}

TEST_F(FileAnalyticsTest, MalformedIdsAreDroppedWithOneWarningEach) {
    // Events with and without a value go through separate calls, so the whole table is sent
    // through both.
    for (const bool withValue : {false, true}) {
        for (const auto& c : IdCases()) {
            SCOPED_TRACE(std::string(c.name) + (withValue ? ", with value" : ", without value"));
            // The file and the log keep growing over the loop, so each identifier is judged by
            // what it adds: one line if accepted, one warning if not.
            const auto linesBefore = Lines().size();
            const int warningsBefore = Warnings();
            if (withValue)
                m_analytics.DesignEvent(c.id, 1.0f);
            else
                m_analytics.DesignEvent(c.id);
            EXPECT_EQ(Lines().size(), linesBefore + (c.wellFormed ? 1 : 0));
            EXPECT_EQ(Warnings(), warningsBefore + (c.wellFormed ? 0 : 1));
        }
    }
    // The warning names the problem without writing the raw control characters.
    EXPECT_TRUE(m_log.Contains("malformed id \"\\x0A\""));
}

// JSON has no way to write NaN or infinity, so one such number would make its line unreadable. The
// whole event is dropped, not just its value.
TEST_F(FileAnalyticsTest, ValuesThatAreNotFiniteAreDropped) {
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()})
        m_analytics.DesignEvent("Floor:NewFloor", value);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(Warnings(), 3);
}

TEST_F(FileAnalyticsTest, InitializeCreatesTheFileAndItsFolders) {
    const auto nested = m_folder / "a" / "b" / "events.jsonl";
    sdk::FileAnalytics analytics(nested, [this] { return m_now; });
    analytics.Initialize();
    EXPECT_TRUE(std::filesystem::exists(nested));
    // Initialize alone leaves an empty file; it writes no line of its own.
    EXPECT_TRUE(TempFolder::ReadLines(nested).empty());
    analytics.DesignEvent("Prestige");
    EXPECT_EQ(TempFolder::ReadLines(nested).size(), 1u);
}

TEST_F(FileAnalyticsTest, OpenFailureWarnsOnceAndDropsEvents) {
    // A regular file where the folder should be: neither the folder nor the file can be made.
    TempFolder::Write(m_folder / "blocker", "x");
    sdk::FileAnalytics analytics(m_folder / "blocker" / "events.jsonl");
    // A failure to record events must not reach the game as an exception.
    EXPECT_NO_THROW({
        analytics.Initialize();
        analytics.DesignEvent("Prestige");
        analytics.DesignEvent("Floor:NewFloor", 2.0f);
    });
    // Three calls meet the same failure but only the first warns, so a bad path does not flood the
    // log.
    EXPECT_EQ(Warnings(), 1);
    EXPECT_TRUE(m_log.Contains("cannot open"));
}

TEST_F(FileAnalyticsTest, WriteFailureWarnsOnceAndDropsLaterEvents) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    sdk::FileAnalytics analytics("/dev/full");
    EXPECT_NO_THROW({
        analytics.DesignEvent("Prestige");
        analytics.DesignEvent("Prestige");
    });
    EXPECT_EQ(Warnings(), 1);
    // A device is not appended to at all (a FIFO would block the open): refused up front.
    EXPECT_TRUE(m_log.Contains("is not a regular file"));
}

TEST_F(FileAnalyticsTest, DefaultClockIsTheSystemClockInUnixSeconds) {
    const auto file = m_folder / "system.jsonl";
    sdk::FileAnalytics analytics(file);
    // Rounded down to whole seconds like the time in the file; otherwise an event written in the
    // same second could seem earlier than this.
    const auto before = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    analytics.DesignEvent("Prestige");
    const auto after = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());

    const auto lines = TempFolder::ReadLines(file);
    ASSERT_EQ(lines.size(), 1u);
    const std::string prefix = "{\"time\":";
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u);
    // stoll stops at the comma after the digits, so the rest of the line needs no parsing.
    const auto time = std::stoll(lines[0].substr(prefix.size()));
    EXPECT_GE(time, before.time_since_epoch().count());
    EXPECT_LE(time, after.time_since_epoch().count());
}

} // namespace
