// Saves that follow the player: a second after an action (coalesced over a held button),
// a backup from just before a prestige, and the time away credited once whether the app
// was hidden or closed.
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>

namespace {

using testing_support::json;
using testing_support::RunScript;

TEST(SaveTrust, AnActionSavesASecondAfterItAndAHoldSavesOnceAfterward) {
    struct Case {
        const char* name;
        const char* setup; // store values before start
        const char* act;   // the action, ending when the player lets go
        const char* key;   // the stored value the action changes
        bool spends;       // a purchase: the lower balance is saved with it
    };
    const Case cases[] = {
        {"held floor upgrade", "set int floor_1 5\n", "click Floor#1/UpgradeButton\nadvance 0.1\nhold FloorUpgradeButton 3\n",
         "floor_1", true},
        {"held depot upgrade", "", "click DepotButton\nadvance 0.1\nhold DepotUpgradeButton 3\n", "PipeLevel", true},
        {"floor bought", "set int PLayerLevel 5\n", "click BuyNewFloorButton\nadvance 0.1\n", "floors_amount", true},
        {"level-up claimed", "set double PlayerTotalSold 3\n",
         "click LevelupButton\nadvance 0.5\nclick LevelUpCollectButton\nadvance 0.1\n", "PLayerLevel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Started at second 1, the action ends well before the 30-second save.
        const std::string script = std::string(c.setup) + "set double money 1e12\nstart\nadvance 1\ndump before\n" +
                                   c.act + "dump released\nadvance 0.5\ndump soon\nadvance 1\ndump later\n";
        auto dumps = RunScript(script);
        ASSERT_EQ(dumps.size(), 4u);
        const json& before = dumps[0];
        const json& released = dumps[1];
        const json& soon = dumps[2];
        const json& later = dumps[3];
        EXPECT_LT(later["time"].get<double>(), 30);
        EXPECT_EQ(released["store"].value(c.key, json()), before["store"].value(c.key, json()))
            << "nothing is saved while the button is held";
        EXPECT_EQ(soon["store"].value(c.key, json()), before["store"].value(c.key, json()));
        EXPECT_NE(later["store"][c.key], before["store"].value(c.key, json())) << "saved a second after";
        if (c.spends) {
            EXPECT_LT(later["store"]["money"].get<double>(), 1e12) << "the balance is saved with it";
        }
    }
}

TEST(SaveTrust, APrestigeKeepsABackupOfTheGameJustBeforeIt) {
    auto dumps = RunScript("set double lt_money 1e16\nset double money 5e6\nset int floors_amount 3\nstart\nadvance 1\n"
                           "click PrestigeButton\nadvance 0.5\nclick PrestigeClaimButton\nadvance 1.5\ndump\n");
    ASSERT_EQ(dumps.size(), 1u);
    const json& after = dumps[0];
    EXPECT_EQ(after["store"]["floors_amount"], 1) << "the prestige happened";
    bool found = false;
    for (const auto& name : after["backups"]) found |= name.get<std::string>().starts_with("prestige-20240101-0000");
    EXPECT_TRUE(found) << after["backups"].dump();
}

// The player leaves for two hours and comes back: hidden (minimised, in the background) or
// closed; hidden and then closed while hidden. The income for the gap is offered once.
TEST(SaveTrust, TimeAwayIsCreditedOnceWhetherTheAppWasHiddenOrClosed) {
    struct Case {
        const char* name;
        const char* leave;
    };
    const Case cases[] = {
        {"hidden", "away 7200\n"},
        {"closed", "restart 7200\n"},
        {"hidden, then closed", "pause\nadvance 0.1\nrestart 7200\n"},
    };
    double amount = 0;
    for (const Case& c : cases) {
        const bool first = &c == &cases[0];
        SCOPED_TRACE(c.name);
        // A 30-second save gives the game a time to count from.
        const std::string script = std::string("set int floor_1 20\nstart\nadvance 31\n") + c.leave +
                                   "advance 1\ndump back\nclick OfflineClaimButton\nadvance 0.5\ndump claimed\n"
                                   "away 5\nadvance 1\ndump again\nrestart 5\nadvance 1\ndump restarted\n";
        auto dumps = RunScript(script);
        ASSERT_EQ(dumps.size(), 4u);
        const json& back = dumps[0];
        EXPECT_EQ(back["popup"], "OfflineIncomePopup");
        const double offered = back["offlinePopup"]["amount"].get<double>();
        EXPECT_GT(offered, 0);
        if (first) {
            amount = offered;
        } else {
            EXPECT_NEAR(offered, amount, amount * 1e-3) << "the same two hours, however the app was left";
        }
        EXPECT_EQ(dumps[1]["analyticsCounts"].value("OfflineIncome:1xCollected", 0), 1);
        for (const json* d : {&dumps[2], &dumps[3]}) {
            EXPECT_EQ((*d)["popup"], "") << "the gap already credited is not offered again";
            EXPECT_FALSE((*d)["offlinePopup"]["shown"].get<bool>());
        }
    }
}

} // namespace
