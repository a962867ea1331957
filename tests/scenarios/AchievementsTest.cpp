// Achievements earned in the real scene: shown by the toast when earned, stored, told to
// analytics once, and kept through a prestige and a restart with the totals they count.
#include "tests/support/ScenarioDumps.h"

#include "game/core/Achievements.h"
#include "sdk/analytics/Analytics.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using testing_support::HasLabel;
using testing_support::json;
using testing_support::RunScript;

TEST(Achievements, EarnedOnceShownByTheToastAndKeptThroughPrestigeAndRestart) {
    auto dumps = RunScript("set int floors_amount 2\nset double lt_money 1e16\nstart\nadvance 1\ndump earned\n"
                           "advance 4\ndump later\n"
                           "click PrestigeButton\nadvance 0.5\nclick PrestigeClaimButton\nadvance 2\ndump prestiged\n"
                           "restart 60\nadvance 2\ndump restarted\n");
    ASSERT_EQ(dumps.size(), 4u);
    const json& earned = dumps[0];
    EXPECT_EQ(earned["store"].value("ach_floor_2", false), true);
    EXPECT_TRUE(HasLabel(earned, "Second Storey")) << "the toast shows the name";
    EXPECT_TRUE(HasLabel(earned, "Own 2 floors."));
    EXPECT_EQ(earned["analyticsCounts"].value("Achievement:floor_2", 0), 1);
    EXPECT_FALSE(HasLabel(dumps[1], "Second Storey")) << "the toast goes after a few seconds";
    EXPECT_EQ(dumps[1]["analyticsCounts"].value("Achievement:floor_2", 0), 1) << "earned once";

    const json& prestiged = dumps[2];
    EXPECT_EQ(prestiged["store"]["floors_amount"], 1);
    EXPECT_EQ(prestiged["store"].value("ach_floor_2", false), true) << "a prestige keeps what was earned";
    EXPECT_EQ(prestiged["store"].value("ach_prestige_1", false), true);
    EXPECT_EQ(prestiged["store"].value("ach_stat_prestiges", 0.0), 1);

    const json& restarted = dumps[3];
    for (const char* key : {"ach_floor_2", "ach_prestige_1", "ach_super_10"})
        EXPECT_EQ(restarted["store"].value(key, false), true) << key;
    EXPECT_EQ(restarted["store"].value("ach_stat_prestiges", 0.0), 1);
    // The run's tally counts across the restart: still the one event.
    EXPECT_EQ(restarted["analyticsCounts"].value("Achievement:floor_2", 0), 1) << "not earned again after the restart";
    EXPECT_FALSE(HasLabel(restarted, "Second Storey"));
}

TEST(Achievements, TheToastWaitsWhileAPopupIsOpenAndShowsWhenItCloses) {
    // An upgrade inside the floor popup earns "Busy Coop"; the strip would cover the popup's
    // title and close button, so it waits with its time held.
    auto dumps = RunScript("set int floor_1 9\nset double money 1e9\nstart\nadvance 1\n"
                           "click Floor#1/UpgradeButton\nadvance 0.5\nclick FloorUpgradeButton\nadvance 5\ndump open\n"
                           "click FloorClose\nadvance 1\ndump closed\nadvance 4\ndump later\n");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["store"].value("ach_floor_level_10", false), true);
    EXPECT_FALSE(HasLabel(dumps[0], "Busy Coop")) << "not over the open popup";
    EXPECT_TRUE(HasLabel(dumps[1], "Busy Coop")) << "shown once the popup is closed, for its full time";
    EXPECT_FALSE(HasLabel(dumps[2], "Busy Coop"));
}

TEST(Achievements, TotalsCountAcrossRunsAndUnreachedOnesStayLocked) {
    // Taps on the tower and eggs sold add up; a tap is 0.1 s, as a player gives it.
    std::string script = "set double ach_stat_taps 99\nset double ach_stat_eggs 999\nstart\nadvance 1\n";
    script += "tap 0 -7\nadvance 60\ndump\n";
    auto dumps = RunScript(script);
    ASSERT_EQ(dumps.size(), 1u);
    const json& d = dumps[0];
    EXPECT_EQ(d["store"].value("ach_tap_100", false), true);
    EXPECT_GE(d["store"].value("ach_stat_taps", 0.0), 100);
    EXPECT_EQ(d["store"].value("ach_eggs_1k", false), true) << "999 from before and the eggs sold since";
    EXPECT_FALSE(d["store"].contains("ach_tap_1000"));
    EXPECT_FALSE(d["store"].contains("ach_floor_36"));
}

TEST(Achievements, EachHasAnIdANameADescriptionAPictureAndAWellFormedEvent) {
    const auto all = game::AllAchievements();
    EXPECT_GE(all.size(), 30u);
    std::set<std::string_view> ids, names;
    for (const auto& a : all) {
        SCOPED_TRACE(std::string(a.id));
        EXPECT_TRUE(ids.insert(a.id).second) << "ids are unique";
        EXPECT_TRUE(names.insert(a.name).second) << "names are unique";
        for (char c : a.id) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_');
        EXPECT_FALSE(a.description.empty());
        EXPECT_LE(a.description.size(), 40u) << "one line";
        EXPECT_TRUE(a.picture);
        EXPECT_GT(a.target, 0);
        EXPECT_TRUE(sdk::Analytics::IsWellFormedId(game::AnalyticsId(a))) << game::AnalyticsId(a);
        EXPECT_EQ(game::Progress(a, a.target / 2), 0.5f);
        EXPECT_EQ(game::Progress(a, a.target * 3), 1.0f);
    }
}

} // namespace
