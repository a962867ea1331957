// The desktop's keys, pressed as a player presses them (a tenth of a second, or held):
// the main button of the open popup, the settings, and the tower's scrolling.
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>

namespace {

using testing_support::json;
using testing_support::RunScript;

TEST(Keyboard, SpaceOrEnterPressesTheOpenPopupsMainButtonOnce) {
    for (const char* key : {"space", "enter"}) {
        SCOPED_TRACE(key);
        // Held for two seconds: one press, one level-up collected.
        auto dumps = RunScript(std::string("set double PlayerTotalSold 1e9\nstart\nadvance 1\nclick LevelupButton\n"
                                           "advance 0.5\nkey ") + key + " 2\nadvance 0.5\ndump\n");
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_EQ(dumps[0]["playerLevel"]["level"], 2);
        EXPECT_EQ(dumps[0]["popup"], "");
    }
    // With no popup open the key does nothing.
    auto idle = RunScript("set double PlayerTotalSold 1e9\nstart\nadvance 1\nkey space 0.1\nadvance 0.5\ndump\n");
    EXPECT_EQ(idle[0]["playerLevel"]["level"], 1);
}

TEST(Keyboard, SOpensAndClosesTheSettings) {
    auto dumps = RunScript("start\nadvance 1\nkey s 0.1\nadvance 0.5\ndump open\nkey s 0.1\nadvance 0.5\ndump closed\n");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["popup"], "SettingsPopup");
    EXPECT_EQ(dumps[1]["popup"], "");
}

TEST(Keyboard, ArrowsAndPageKeysScrollTheTowerWithinItsFloors) {
    auto dumps = RunScript("set int floors_amount 30\nstart\nadvance 1\ndump top\nkey pagedown 0.1\nadvance 0.2\n"
                           "dump paged\nkey down 1\nadvance 0.2\ndump held\nkey pageup 0.1\nkey pageup 0.1\n"
                           "key pageup 0.1\nkey up 2\nadvance 0.2\ndump back\nkey pagedown 0.1\nkey pagedown 0.1\n"
                           "key pagedown 0.1\nkey pagedown 0.1\nkey pagedown 0.1\nkey pagedown 0.1\nkey down 5\n"
                           "advance 0.2\ndump bottom\n");
    ASSERT_EQ(dumps.size(), 5u);
    const double top = dumps[0]["cameraZ"], paged = dumps[1]["cameraZ"], held = dumps[2]["cameraZ"];
    EXPECT_LT(paged, top - 10) << "a page is most of a screen";
    EXPECT_LT(held, paged - 20) << "a second of the down arrow";
    const double back = dumps[3]["cameraZ"];
    EXPECT_GE(back, top) << "back at the top";
    EXPECT_LE(back, top + 4.01) << "and no further than the camera's top bound";
    const double bottom = dumps[4]["cameraZ"];
    EXPECT_GT(bottom, -30 * 14.0 - 20) << "held within the floors";
    EXPECT_LT(bottom, held);
}

} // namespace
