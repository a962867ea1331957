// The scenario runner's own promises: every script line checked before anything runs,
// an exact backend clock, ads that fill and close as a network's would, and a dump that
// shows what the player sees.
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using nlohmann::json;
using testing_support::MakeRunner;
using testing_support::RunScript;

// Each case plants one bad line in a script that is otherwise good, then checks three things: the
// run is refused, the message carries the right line number, and no dump came out. The wanted
// messages are only beginnings, so a case may stop before the part that lists limits or repeats
// the argument.
TEST(Runner, EveryBadArgumentIsRefusedWithItsLineAndNothingRuns) {
    struct Case {
        const char* line;
        const char* error; // the start of the message after "line 2: "
    };
    const Case cases[] = {
        {"backend time", "`backend time` takes 1 argument(s) after it"},
        {"backend time abc", "`abc` is not a number"},
        {"backend time -5", "`backend` takes a time in Unix seconds from 0 to"},
        {"backend sometimes", "the backend's answer is one of ok, fail, never, time, not `sometimes`"},
        {"backend ok now", "`backend ok` takes nothing after it"},
        {"seed -1", "`seed` takes a whole number from 0 to 18446744073709551615, not `-1`"},
        {"seed 1e30", "`seed` takes a whole number"},
        {"seed 2.5", "`seed` takes a whole number"},
        {"set int floors_amount 1e20", "`1e20` is not a whole number from -2147483648 to 2147483647"},
        {"set int x 2.5", "`2.5` is not a whole number"},
        {"set int x 2147483648", "`2147483648` is not a whole number"},
        {"set double money nan", "`nan` is not a number"},
        {"set double money 1e400", "`1e400` is not a number"},
        {"set bool AD yes", "a bool is one of true, false, not `yes`"},
        {"set float money 1", "the type of `set` is one of int, double, bool, not `float`"},
        {"locale-decimal 5", "the decimal separator is one punctuation character"},
        {"locale-decimal ,,", "the decimal separator is one punctuation character"},
        {"start\nfps 0.5", "`fps` takes frames per second from 1 to 1000, not `0.5`"},
        {"start\nfps inf", "`inf` is not a number"},
        {"start\nadvance 1e9", "`advance` takes seconds from 0 to 10000000, not `1e9`"},
        {"start\nadvance 1e300", "`advance` takes seconds from 0 to 10000000"},
        {"start\nadvance -1", "`advance` takes seconds from 0 to 10000000"},
        {"start\naway 1e300", "`away` takes seconds from 0 to 1000000000, not `1e300`"},
        {"start\nhold DepotButton forever", "`forever` is not a number"},
        {"start\ndrag 100 0", "`drag` takes frames, a whole number from 1 to 10000, not `0`"},
        {"start\ndrag 100 2.5", "`drag` takes frames, a whole number"},
        {"start\ntap 1 1e39", "`tap` takes world coordinates from -100000 to 100000"},
        {"start\nautoplay 5 dump-evry 1", "the option of `autoplay` is one of dump-every, not `dump-evry`"},
        {"start\nautoplay 5 dump-every", "`autoplay SECONDS dump-every SECONDS` needs the seconds between dumps"},
        {"start\nautoplay 5 dump-every 0", "`autoplay` takes seconds between dumps from 0.001"},
        {"start\nads rewarded skip", "a rewarded action is one of load, fail, open, reward, close, watch, closeearly"},
        {"start\nads interstitial watch", "an interstitial action is one of load, fail, open, close"},
        {"start\nads auto maybe", "`ads auto` is one of on, off, not `maybe`"},
        {"start\nads banner load", "the ad is one of rewarded, interstitial, auto"},
        {"start\nstart", "the game is already started"},
        {"start\nrestart now", "`now` is not a number"},
    };
    for (const Case& c : cases) {
        // The bad line is the script's second line, after a dump that must not run.
        std::string script = c.line;
        // Searching backwards from position 0 can only match at position 0, so this is a plain
        // prefix test. It picks out the cases that carry their own start line.
        const bool startsTheGame = script.rfind("start\n", 0) == 0;
        script = startsTheGame ? "start\ndump\n" + script.substr(6) : "# a comment\n" + script;
        // A fresh runner for each case, so that no game or setting from one script can affect the
        // next.
        auto runner = MakeRunner();
        auto result = runner.Run(script + "\ndump\n");
        EXPECT_FALSE(result.ok) << c.line;
        const std::string expected = std::string(startsTheGame ? "line 3: " : "line 2: ") + c.error;
        // The message is cut to the length of the expected text before comparing. A message
        // shorter than that is compared whole and fails the check instead of throwing.
        EXPECT_EQ(result.error.substr(0, expected.size()), expected) << c.line;
        // In the cases with a start line, a good dump stands before the bad line. An empty list
        // therefore shows that the whole script was checked first, not line by line as it ran.
        EXPECT_TRUE(result.dumps.empty()) << c.line;
    }
}

// The counterpart of the refusals above: values exactly on a limit must pass. The seed is the
// largest 64-bit unsigned number, x the smallest 32-bit int, and fps is tried at both of its ends,
// 1000 and 1.
TEST(Runner, LimitsThemselvesAreAccepted) {
    auto dumps = RunScript("seed 18446744073709551615\nset int x -2147483648\nset double y -1e308\n"
                           "locale-decimal ,\nbackend time 0\nstart\nfps 1000\nadvance 0\nfps 1\nadvance 1\ndump\n");
    ASSERT_EQ(dumps.size(), 1u);
    // The type has to be compared as well as the value, because nlohmann's json treats an integer
    // and a floating-point number of the same value as equal.
    EXPECT_EQ(dumps[0]["storeTyped"]["x"], json({{"type", "int"}, {"value", -2147483648}}));
    EXPECT_EQ(dumps[0]["storeTyped"]["y"]["type"], "double");
}

TEST(Runner, TheBackendClockKeepsTimeExactlyAtSixtyFrames) {
    // Ten minutes at 60 fps, then a restart: the game loads at the server's time, which
    // must be ten minutes on, not the 612 s of frames counted as a rounded 17 ms.
    auto dumps = RunScript("start\nadvance 600\nrestart\nadvance 1\ndump\n");
    ASSERT_EQ(dumps.size(), 1u);
    // The expected time is the moment of the restart, so the second advanced after it is not
    // counted. The 0.05 s tolerance is far below the 12 s that rounding 36000 frames to 17 ms
    // would add.
    EXPECT_NEAR(dumps[0]["store"]["gc_ts"].get<double>(), 1704067200.0 + 600, 0.05);
}

TEST(Runner, AutoAdsShowAnInterstitialAfterEveryElevenClosedPopups) {
    std::string script = "start\nads auto on\nadvance 1\n";
    // The 34th close goes one past the third multiple of eleven, so the count of 3 also shows that
    // a close in between brings no advert.
    for (int i = 0; i < 34; ++i) script += "click DepotButton\nadvance 0.6\nclick DepotClose\nadvance 0.6\n";
    script += "dump\n";
    auto dumps = RunScript(script);
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["interstitialsShown"], 3) << "closes 11, 22 and 33 each bring one";
    // Counting the closed events as well as the shown ones proves that each interstitial was also
    // dismissed, with no ads line in the script to close it.
    EXPECT_EQ(dumps[0]["analyticsCounts"]["AD:Interstitial:Closed"], 3);
}

// The saved gc_ts is 10800 s before the 1704067200 at which the backend clock starts, which makes
// the three hours away. The second dump follows the claim and a depot upgrade, to cover the
// analytics fields.
TEST(Runner, TheDumpShowsWhatThePlayerSees) {
    // Three hours away with two floors: the offline popup opens with its amount and crate.
    auto dumps = RunScript("set int floors_amount 2\nset int floor_1 30\nset int PLayerLevel 11\nset double money 1000\n"
                           "set double gc_ts 1704056400\nstart\nadvance 2\ndump offline\n"
                           "click OfflineClaimButton\nadvance 1\nclick DepotButton\nadvance 0.5\n"
                           "click DepotUpgradeButton\nadvance 0.1\ndump upgraded\n");
    ASSERT_EQ(dumps.size(), 2u);
    const json& offline = dumps[0];
    EXPECT_EQ(offline["popup"], "OfflineIncomePopup");
    EXPECT_TRUE(offline["offlinePopup"]["shown"].get<bool>());
    EXPECT_GT(offline["offlinePopup"]["amount"].get<double>(), 0);
    EXPECT_NE(offline["offlinePopup"]["amountText"].get<std::string>().find('$'), std::string::npos);
    EXPECT_GT(offline["offlinePopup"]["crateFill"].get<double>(), 0);
    // Strictly between 0 and 1, so neither an empty nor a full crate would pass.
    EXPECT_LT(offline["offlinePopup"]["crateFill"].get<double>(), 1);
    // Typed store values: an int stays an int, a double a double.
    EXPECT_EQ(offline["storeTyped"]["floors_amount"], json({{"type", "int"}, {"value", 2}}));
    EXPECT_EQ(offline["storeTyped"]["money"]["type"], "double");
    EXPECT_EQ(offline["store"]["floors_amount"], 2) << "the old field reads as before";
    // Each floor's chickens with their state and place; the placeholder and the height.
    ASSERT_EQ(offline["floors"].size(), 2u);
    const json& chickens = offline["floors"][0]["chickenStates"];
    // Ties the list to the floor's own chicken count, so a chicken missing from the states is
    // noticed.
    ASSERT_EQ(chickens.size(), offline["floors"][0]["chickens"].get<size_t>());
    for (const auto& c : chickens) {
        EXPECT_TRUE(c["state"] == "forward" || c["state"] == "backward" || c["state"] == "fill");
        EXPECT_TRUE(c["x"].is_number() && c["z"].is_number());
    }
    // Two floors of depth 14 need at least 28; the 1e-3 leaves room for rounding.
    EXPECT_GE(offline["floorManagerHeight"].get<double>(), 2 * 14.0 - 1e-3);
    EXPECT_TRUE(offline["placeholder"].contains("shown"));
    EXPECT_EQ(offline["depot"]["truckRateFactor"], 1);
    EXPECT_GE(offline["levelBar"]["fill"].get<double>(), 0);
    // Labels with their object and colour, as well as the plain list.
    bool found = false;
    // The label is found by its text, and the loop does not stop at the first match, so every
    // label showing the amount must have a path and a colour.
    for (const auto& t : offline["texts"])
        if (t["text"] == offline["offlinePopup"]["amountText"]) {
            found = true;
            EXPECT_NE(t["path"].get<std::string>().find("/"), std::string::npos);
            EXPECT_EQ(t["colour"].get<std::string>().size(), 9u);
        }
    // Without this flag the test would pass when no label matched, since the checks inside the
    // loop would not run.
    EXPECT_TRUE(found) << "the popup's amount is among the labels on screen";

    const json& upgraded = dumps[1];
    EXPECT_EQ(upgraded["depot"]["level"], 1);
    EXPECT_EQ(upgraded["analyticsCounts"]["Game:Pipe:Upgrade"], 1);
    bool sent = false;
    // Should the event appear more than once, the last one decides the result.
    for (const auto& e : upgraded["analyticsEvents"])
        if (e["id"] == "Game:Pipe:Upgrade") sent = e["value"] == 1;
    EXPECT_TRUE(sent) << "the events since the last dump, with their values";
}

TEST(Runner, ADumpTagThatIsNotUtf8StillMakesValidJson) {
    // Uses the runner directly, because the test needs the dump as raw text to parse it itself.
    auto runner = MakeRunner();
    auto result = runner.Run("start\ndump bad\xff\xfe\n");
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_EQ(result.dumps.size(), 1u);
    const json d = json::parse(result.dumps[0]); // throws on invalid JSON
    // The bytes ff and fe can never occur in UTF-8. Each becomes its own replacement character,
    // U+FFFD, written ef bf bd, so two bad bytes give two of them and the readable "bad" is kept.
    EXPECT_EQ(d["tag"], "bad\xef\xbf\xbd\xef\xbf\xbd");
}

} // namespace
