// End-to-end runs of the real scene through the scenario runner.
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using nlohmann::json;
using testing_support::ExpectEggsConserved;
using testing_support::RunScript;

// The script advances 120 times by 5 s, ten minutes in all, with a dump after each step. Nothing
// is bought during the run, so the balance may stand still between two dumps but must not fall.
TEST(Scenario, NewGameLeftAloneForTenMinutes) {
    std::string script = "start\n";
    for (int i = 0; i < 120; ++i) script += "advance 5\ndump\n";
    auto dumps = RunScript(script);
    ASSERT_EQ(dumps.size(), 120u);
    double lastBalance = 0;
    int departures = 0;
    double lastDeparture = -1;
    size_t lastLoads = 0;
    for (const auto& d : dumps) {
        ExpectEggsConserved(d);
        double balance = d["balance"];
        EXPECT_GE(balance, lastBalance);
        lastBalance = balance;
        size_t loads = d["depot"]["loads"].size();
        // Departures are inferred from the depot's list of loads growing between two dumps, so two
        // within the same 5 s would count as one.
        if (loads > lastLoads) {
            ++departures;
            double t = d["time"];
            // The depot holds its eggs until a truck is due: never two within 20 s.
            if (lastDeparture >= 0) {
                // A departure is seen only at the next dump, up to 5 s late. Seen 5 s late and the
                // next seen at once, a true gap of 20 s reads as 15; the extra 0.01 absorbs
                // rounding in the clock.
                EXPECT_GE(t - lastDeparture, 20 - 5.01);
            }
            lastDeparture = t;
        }
        lastLoads = loads;
    }
    EXPECT_GT(lastBalance, 0) << "money rises";
    EXPECT_GE(departures, 3) << "trucks leave";
    EXPECT_GT(dumps.back()["eggsSold"].template get<double>(), 0);
}

// For the preset earnings, 6.4e12 / 1e15 is 0.0064, its root is 0.08, and 150 times that is 12.
TEST(Scenario, PrestigeRaisesThePricePerEggBySuperEggs) {
    // Enough lifetime earnings for 12 super eggs: 150 * sqrt(x / 1e15) = 12.
    auto dumps = RunScript("set double lt_money 6.4e12\nset double money 1000\nstart\nadvance 1\ndump before\n"
                     "click PrestigeButton\nadvance 1\nclick PrestigeClaimButton\nadvance 1\ndump after\n");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["superEggsAvailable"].template get<double>(), 12);
    EXPECT_EQ(dumps[1]["superEggs"].template get<double>(), 12);
    // Each super egg adds 3 percent to a price of 1, so 12 of them give 1.36.
    EXPECT_DOUBLE_EQ(dumps[1]["pricePerEgg"].template get<double>(), 12 * 0.03 + 1);
    EXPECT_EQ(dumps[1]["balance"].template get<double>(), 0);
    EXPECT_EQ(dumps[1]["floors"].size(), 1u);
}

TEST(Scenario, ScriptErrorsNameTheLineAndRunNothing) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"start\nadvance 1\nfly away\n", "line 3: unknown command `fly`"},
        {"start\nadvance soon\n", "line 2: `soon` is not a number"},
        {"start\nset int money 5\n", "line 2: `set` must come before `start`"},
        {"advance 1\n", "line 1: `advance` needs a running game (use `start` first)"},
        {"start\nclick NoSuchButton\n", "line 2: no active control named NoSuchButton"},
    };
    for (const Case& c : cases) {
        auto runner = testing_support::MakeRunner();
        // The dump is appended after the faulty line, so the line numbers in the expected messages
        // still hold.
        auto result = runner.Run(std::string(c.script) + "dump\n");
        EXPECT_FALSE(result.ok) << c.script;
        EXPECT_EQ(result.error, c.error);
    }
    // A bad line anywhere means nothing ran at all: no dump from before it.
    auto runner = testing_support::MakeRunner();
    auto result = runner.Run("start\ndump\nadvance x\n");
    EXPECT_TRUE(result.dumps.empty());
}

} // namespace
