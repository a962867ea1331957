// A rewarded video pays its own callback once, and only for the video it was shown with:
// a video closed early pays nothing, then or at any later reward event.
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>

namespace {

using testing_support::RunScript;

TEST(RewardOnce, AVideoClosedEarlyPaysNothingAtALaterRewardEvent) {
    struct Case {
        const char* name;
        const char* setup;  // before start
        const char* open;   // opens the popup
        const char* doubleButton;
        const char* collectButton;
    };
    const Case cases[] = {
        // Two hours away: the offline income popup is up at start.
        {"offline income", "set double gc_ts 1704060000\n", "", "OfflineDoubleButton", "OfflineClaimButton"},
        // Three eggs sold: the level-up is due.
        {"level-up", "set double PlayerTotalSold 3\n", "click LevelupButton\nadvance 0.5\n", "LevelUpDoubleButton",
         "LevelUpCollectButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = std::string(c.setup) + "start\nadvance 2\n" + c.open +
                                   "ads rewarded load\nadvance 0.5\n"
                                   "click " + c.doubleButton + "\nadvance 0.5\n"
                                   "ads rewarded closeearly\nadvance 0.5\ndump early\n"
                                   "click " + c.collectButton + "\nadvance 0.5\ndump collected\n"
                                   // Another video's reward, and a reward event with none shown.
                                   "ads rewarded load\nadvance 0.5\nads rewarded watch\nadvance 0.5\n"
                                   "ads rewarded reward\nadvance 0.5\ndump later\n";
        auto dumps = RunScript(script);
        ASSERT_EQ(dumps.size(), 3u);
        const auto& early = dumps[0];
        const auto& collected = dumps[1];
        const auto& later = dumps[2];
        EXPECT_NE(early["popup"], "") << "closing the video early leaves the popup open";
        EXPECT_EQ(early["playerLevel"]["level"], 1);
        EXPECT_GT(collected["balance"].get<double>(), early["balance"].get<double>()) << "the single collect pays";
        EXPECT_EQ(collected["popup"], "");
        // Nothing is paid again: the balance moves only by what the trucks sold meanwhile.
        EXPECT_NEAR(later["balance"].get<double>(), collected["balance"].get<double>(),
                    later["eggsSold"].get<double>() - collected["eggsSold"].get<double>() + 1e-9);
        EXPECT_EQ(later["playerLevel"]["level"], collected["playerLevel"]["level"]);
    }
}

} // namespace
