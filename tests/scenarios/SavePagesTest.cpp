// The save pages in the real scene, pressed with taps as a player gives them (0.1 s): the
// backups listed with their own figures and restored (and the restore undone), a save code
// copied, shown beside this device's progress and taken, a damaged code refused with its
// reason, and the achievements grid with each one's progress.
#include "tests/support/ScenarioDumps.h"

#include "game/ui/RestorePopup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::HasLabel;
using testing_support::json;
using testing_support::RunScript;

// A label on screen that contains `part`, or "".
std::string LabelWith(const json& dump, const std::string& part) {
    for (const auto& l : dump["labels"])
        if (l.get<std::string>().find(part) != std::string::npos) return l.get<std::string>();
    return {};
}

// A save is shown as the game would play it: a new game's first copies hold no level and
// no floor count yet, and play at level 1 with one floor (they read "0 floors" before).
TEST(SavePages, FiguresOfASaveAreThoseTheGamePlaysItWith) {
    const game::SaveFigures fresh = game::CloudSync::FiguresOf({});
    EXPECT_EQ(fresh.level, 1);
    EXPECT_EQ(fresh.floors, 1);
    EXPECT_EQ(fresh.balance, 0);
    EXPECT_EQ(fresh.superEggs, 0);
    const game::SaveFigures played = game::CloudSync::FiguresOf(
        {{"floors_amount", 3}, {"PLayerLevel", 7}, {"money", 5.5}, {"supereggs", 2.0}});
    EXPECT_EQ(played.floors, 3);
    EXPECT_EQ(played.level, 7);
    EXPECT_EQ(played.balance, 5.5);
    EXPECT_EQ(played.superEggs, 2);
}

const char* kOpenSettings = "hold SettingsButton 0.1\nadvance 0.6\n";

TEST(SavePages, BackupsAreListedWithTheirOwnFiguresAndARestoreCanBeUndone) {
    // The first save writes the preset progress; a minute later the next recent backup holds
    // what was played since (the 36 floors' worth of levels spent below).
    const std::string open = std::string(kOpenSettings) + "hold BackupsButton 0.1\nadvance 0.6\n";
    const std::string script =
        std::string("set double money 5000\nset int floors_amount 2\nset int PLayerLevel 3\nset double supereggs 7\n"
                    "start\nadvance 1\n"
                    "click Floor#1/UpgradeButton\nadvance 0.5\nhold FloorUpgradeButton 2\nhold FloorClose 0.1\n"
                    "advance 62\n") +
        open + "dump listed\n" +
        // The oldest backup (shown last) is the one of the preset progress.
        "hold RestoreRow2RestoreButton 0.1\nadvance 0.3\ndump asked\n"
        "hold RestoreConfirmButton 0.1\nadvance 0.5\ndump restored\n" + open +
        "hold RestoreRow0RestoreButton 0.1\nadvance 0.3\nhold RestoreConfirmButton 0.1\nadvance 0.5\ndump undone\n";
    auto dumps = RunScript(script);
    ASSERT_EQ(dumps.size(), 4u);
    const json& listed = dumps[0];
    const json& asked = dumps[1];
    const json& restored = dumps[2];
    const json& undone = dumps[3];

    const double played = listed["balance"];
    EXPECT_LT(played, 5000) << "levels were bought";
    EXPECT_EQ(listed["backups"].size(), 3u) << listed["backups"].dump();
    const std::string preset = game::RestorePopup::FiguresText({3, 5000, 2, 7});
    EXPECT_TRUE(HasLabel(listed, preset)) << "the backup's own figures, not the live game's: " << preset;
    EXPECT_NE(LabelWith(listed, "Recent save"), "");
    EXPECT_NE(LabelWith(listed, "Daily save"), "");
    EXPECT_NE(LabelWith(listed, "min ago"), "");

    EXPECT_NE(LabelWith(asked, "Restore the save of"), "") << "asked first";
    EXPECT_EQ(asked["balance"], listed["balance"]) << "nothing replaced before the answer";

    EXPECT_EQ(restored["store"]["money"], 5000);
    EXPECT_EQ(restored["store"]["floors_amount"], 2);
    EXPECT_GE(restored["balance"].get<double>(), 5000) << "the game runs on the restored save";
    EXPECT_LT(restored["balance"].get<double>(), 5100);
    EXPECT_EQ(restored["backups"].size(), 4u) << "the progress before the restore is kept";

    // Restoring the newest backup, the one the restore made, brings the played progress back.
    EXPECT_NEAR(undone["store"]["money"].get<double>(), played, 50);
    EXPECT_LT(undone["balance"].get<double>(), 5000);
}

TEST(SavePages, ACodeShowsWhatItHoldsBesideThisDeviceBeforeItReplacesAnything) {
    const std::string open = std::string(kOpenSettings) + "hold SaveCodeButton 0.1\nadvance 0.6\n";
    const std::string script =
        std::string("set double money 2000000\nset int floors_amount 3\nset int PLayerLevel 6\nset double supereggs 4\n"
                    "start\nadvance 1\n") +
        open + "hold SaveCodeCopyButton 0.1\nadvance 0.2\ndump copied\nhold SaveCodeClose 0.1\nadvance 0.5\n"
        "click Floor#1/UpgradeButton\nadvance 0.5\nhold FloorUpgradeButton 3\nhold FloorClose 0.1\nadvance 0.5\n" +
        open + "hold SaveCodePasteButton 0.1\nadvance 0.2\ndump preview\n"
        "hold SaveCodeReplaceButton 0.1\nadvance 0.5\ndump replaced\n";
    auto dumps = RunScript(script);
    ASSERT_EQ(dumps.size(), 3u);
    const json& copied = dumps[0];
    const json& preview = dumps[1];
    const json& replaced = dumps[2];
    EXPECT_NE(LabelWith(copied, "Copied:"), "");
    EXPECT_NE(LabelWith(copied, "EGGSAVE-1-"), "") << "the code's start is shown";

    const double spent = preview["balance"];
    EXPECT_LT(spent, 2000000);
    for (const char* text : {"THIS DEVICE", "THE CODE", "$2M", "3 floors", "Level 6", "4 super eggs"})
        EXPECT_TRUE(HasLabel(preview, text)) << text;
    EXPECT_EQ(preview["store"]["floors_amount"], 3) << "nothing replaced before REPLACE";

    EXPECT_GE(replaced["balance"].get<double>(), 2000000) << "the code's progress plays now";
    EXPECT_GE(replaced["store"]["money"].get<double>(), 2000000);
    EXPECT_GT(replaced["backups"].size(), preview["backups"].size()) << "the replaced progress is kept";
}

TEST(SavePages, ADamagedCodeIsRefusedWithItsReasonAndReplacesNothing) {
    struct Case {
        const char* name;
        const char* clipboard; // after a real export
        const char* says;
    } const cases[] = {
        {"not a code", "clipboard set hello\n", "not an Egg Tower save code"},
        {"cut short", "clipboard cut 60\n", "cut short"},
        {"another format", "clipboard set EGGSAVE-9-4-ABCD-0000000000000-EGGEND\n", "another version of the"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string open = std::string(kOpenSettings) + "hold SaveCodeButton 0.1\nadvance 0.6\n";
        const std::string script = "set double money 1000\nstart\nadvance 1\n" + open +
                                   "hold SaveCodeCopyButton 0.1\nadvance 0.2\n" + c.clipboard +
                                   "hold SaveCodePasteButton 0.1\nadvance 0.2\ndump\n";
        auto dumps = RunScript(script);
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_NE(LabelWith(dumps[0], c.says), "") << dumps[0]["labels"].dump();
        EXPECT_FALSE(HasLabel(dumps[0], "THE CODE")) << "no preview";
    }
}

TEST(SavePages, TheAchievementsGridShowsEveryOneWithItsProgressAndScrolls) {
    const std::string script = std::string("set int floors_amount 2\nset double ach_stat_taps 12\nstart\nadvance 1\n") +
                               kOpenSettings + "hold StatsTab 0.1\nadvance 0.2\nhold AchievementsButton 0.1\n"
                               "advance 1.2\ndump top\nhold AchievementsDownButton 0.1\nadvance 0.2\n"
                               "drag 600 20\nadvance 1.2\ndump scrolled\n";
    auto dumps = RunScript(script);
    ASSERT_EQ(dumps.size(), 2u);
    const json& top = dumps[0];
    EXPECT_TRUE(HasLabel(top, "Second Storey"));
    EXPECT_TRUE(HasLabel(top, "Earned")) << "two floors are owned";
    EXPECT_TRUE(HasLabel(top, "Five Up"));
    EXPECT_TRUE(HasLabel(top, "2 / 5 floors")) << "a locked one shows how far it is";
    EXPECT_NE(LabelWith(top, "/ 34"), "");
    const json& scrolled = dumps[1];
    EXPECT_FALSE(HasLabel(scrolled, "Second Storey")) << "scrolled on";
    EXPECT_NE(LabelWith(scrolled, " levels"), "") << scrolled["labels"].dump();
}

} // namespace
