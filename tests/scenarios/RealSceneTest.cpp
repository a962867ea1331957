// The game's wiring, checked in the real scene through the scenario runner: what the
// floors, the depot, the buttons and the popups do together.
#include "tests/support/ScenarioDumps.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using testing_support::ExpectEggsConserved;
using testing_support::HasLabel;
using testing_support::RunScript;

const json* Control(const json& dump, const std::string& name) {
    for (const auto& c : dump["controls"])
        if (c["name"] == name) return &c;
    return nullptr;
}

TEST(RealScene, AChickenTripEndsInASale) {
    std::string script = "start\n";
    for (int i = 0; i < 40; ++i) script += "advance 10\ndump\n";
    auto dumps = RunScript(script);
    const json* firstSale = nullptr;
    for (const auto& d : dumps)
        if (d["eggsSold"].get<double>() > 0) {
            firstSale = &d;
            break;
        }
    ASSERT_TRUE(firstSale) << "a trip reaches the market within 400 s";
    EXPECT_DOUBLE_EQ((*firstSale)["balance"].get<double>(), (*firstSale)["eggsSold"].get<double>() * 1.0);
    EXPECT_GT((*firstSale)["playerLevel"]["total"].get<double>(), 0);
}

TEST(RealScene, BuyingAFloorWithMoneyAndWithThreeVideos) {
    // With money: the buy button shows from player level 5, once the floor offer is re-evaluated.
    auto bought = RunScript("set double money 100\nset int PLayerLevel 5\nstart\nadvance 1\nads rewarded load\nadvance 0.1\n"
                       "dump before\nclick BuyNewFloorButton\nadvance 0.1\ndump after\n");
    ASSERT_EQ(bought.size(), 2u);
    EXPECT_EQ(bought[0]["floors"].size(), 1u);
    EXPECT_TRUE(HasLabel(bought[0], "$60"));
    EXPECT_EQ(bought[1]["floors"].size(), 2u);
    EXPECT_DOUBLE_EQ(bought[1]["balance"].get<double>(), 40);
    EXPECT_EQ(bought[1]["floors"][1]["stage"], 2);
    EXPECT_EQ(bought[1]["floors"][1]["level"], 1);

    // With videos: the watch button shows two levels early, three rewards give the floor.
    std::string script = "set int PLayerLevel 3\nstart\nadvance 1\n";
    for (int i = 0; i < 3; ++i) script += "ads rewarded load\nadvance 0.1\nclick WatchVideoButton\nads rewarded watch\nadvance 0.1\n";
    script += "ads rewarded load\nadvance 0.1\ndump\n";
    auto free = RunScript(script);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0]["floors"].size(), 2u);
    EXPECT_DOUBLE_EQ(free[0]["balance"].get<double>(), 0);
    // The next floor needs level 10: at level 3 the offer is gone.
    EXPECT_FALSE((*Control(free[0], "WatchVideoButton"))["shown"].get<bool>());
}

TEST(RealScene, ThreeFloorsSurviveARestart) {
    auto dumps = RunScript("set int floors_amount 3\nset int floor_1 40\nset int floor_2 12\nset int floor_3 1\nstart\n"
                      "advance 2\ndump before\nrestart\nadvance 2\ndump after\n");
    ASSERT_EQ(dumps.size(), 2u);
    for (const auto& d : dumps) {
        ASSERT_EQ(d["floors"].size(), 3u);
        EXPECT_EQ(d["floors"][0]["level"], 40);
        EXPECT_EQ(d["floors"][1]["level"], 12);
        EXPECT_EQ(d["floors"][2]["level"], 1);
        EXPECT_EQ(d["floors"][0]["chickens"], 5); // chickens come on the frame after the first
        EXPECT_EQ(d["floors"][1]["stage"], 2);
    }
}

TEST(RealScene, FloorUpgradesThroughThePopupChangeTheHatcheryAndStopAt300) {
    auto hatchery = RunScript("set int floor_1 49\nset double money 1000000\nstart\nadvance 1\n"
                         "click Floor#1/UpgradeButton\nadvance 0.5\nclick FloorUpgradeButton\nadvance 0.1\ndump\n");
    ASSERT_EQ(hatchery.size(), 1u);
    EXPECT_EQ(hatchery[0]["floors"][0]["level"], 50);
    EXPECT_EQ(hatchery[0]["floors"][0]["hatchery"], 50);
    EXPECT_EQ(hatchery[0]["popup"], "UpgradeFloorPopup");

    auto top = RunScript("set int floor_1 299\nset double money 1e12\nstart\nadvance 1\n"
                    "click Floor#1/UpgradeButton\nadvance 0.5\nclick FloorUpgradeButton\nadvance 0.1\ndump\n");
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0]["floors"][0]["level"], 300);
    EXPECT_EQ(top[0]["floors"][0]["hatchery"], 300);
    EXPECT_EQ(top[0]["popup"], "");
    const json* button = Control(top[0], "UpgradeButton");
    ASSERT_TRUE(button);
    EXPECT_FALSE((*button)["shown"].get<bool>());
}

TEST(RealScene, TheDepotSendsTrucksEveryTwentySeconds) {
    auto dumps = RunScript("set double HoneyInPipe 250\nstart\nadvance 19.5\ndump\nadvance 1\ndump\nadvance 20\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_TRUE(dumps[0]["depot"]["loads"].empty());
    ASSERT_EQ(dumps[1]["depot"]["loads"].size(), 1u);
    EXPECT_DOUBLE_EQ(dumps[1]["depot"]["loads"][0].get<double>(), 115);
    EXPECT_GE(dumps[2]["depot"]["loads"].size() + (dumps[2]["eggsSold"].get<double>() > 0 ? 1u : 0u), 2u);
}

TEST(RealScene, TheLevelUpIsHeldUntilCollected) {
    auto dumps = RunScript("set double PlayerTotalSold 2.5\nset double HoneyInPipe 10\nstart\nadvance 50\ndump held\n"
                      "click LevelupButton\nadvance 0.5\nclick LevelUpCollectButton\nadvance 0.1\ndump collected\n");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_DOUBLE_EQ(dumps[0]["playerLevel"]["total"].get<double>(), 3);
    EXPECT_EQ(dumps[0]["playerLevel"]["level"], 1);
    EXPECT_TRUE((*Control(dumps[0], "LevelupButton"))["interactable"].get<bool>());
    EXPECT_EQ(dumps[1]["playerLevel"]["level"], 2);
    EXPECT_GE(dumps[1]["balance"].get<double>(), 10.0); // the reward of level 1 with next to no production
    EXPECT_TRUE(HasLabel(dumps[1], "Level 2"));
}

} // namespace

namespace {

TEST(RealScene, DraggingScrollsTheColumnWithinItsFloors) {
    // 8 floors of depth 14 under a camera whose half-height is 18.5 / (1080 / 1920).
    auto dumps = RunScript("set int floors_amount 8\nstart\nadvance 1\ndump\nfling 900\nadvance 3\ndump\n"
                           "drag -3000 20\nadvance 1\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);
    const double s = 18.5 / (1080.0 / 1920.0), h = 8 * 14.0;
    EXPECT_DOUBLE_EQ(dumps[0]["cameraZ"].get<double>(), 0);
    EXPECT_NEAR(dumps[1]["cameraZ"].get<double>(), s - h, 1e-3) << "a fling down the column stops at its end";
    EXPECT_NEAR(dumps[2]["cameraZ"].get<double>(), 4, 1e-3) << "and a drag back stops above the depot";
}

} // namespace

namespace {

// A press of the upgrade buttons as a player gives it, as soon as the button is on
// screen (while the popup still slides in): the release buys one level whatever the press's
// length, and a hold of more than a second adds the repeats (one whenever more than
// 0.05 s have gathered from the first second on).
TEST(RealScene, EveryPressOfAnUpgradeButtonBuysOnReleaseOnTopOfTheRepeats) {
    struct Press {
        int fps, frames, levels;
    };
    // 70 frames: at 60 fps repeats at frames 63, 66 and 69; at 50 fps at 53, 56 ... 68 (fifty
    // steps of 0.02 s add up to just under a second in single precision).
    const Press presses[] = {{60, 1, 1},  {60, 2, 1}, {60, 3, 1}, {60, 6, 1}, {60, 30, 1}, {60, 70, 4},
                             {50, 1, 1},  {50, 2, 1}, {50, 3, 1}, {50, 6, 1}, {50, 30, 1}, {50, 70, 7}};
    struct Popup {
        const char* opener;
        const char* button;
    };
    for (const Popup popup : {Popup{"Floor#1/UpgradeButton", "FloorUpgradeButton"},
                              Popup{"DepotButton", "DepotUpgradeButton"}})
        for (const Press& p : presses) {
            const std::string script = "set int floor_1 5\nset double money 1e9\nstart\nfps " +
                                       std::to_string(p.fps) + "\nadvance 1\nclick " + popup.opener +
                                       "\nadvance 0.1\nhold " + popup.button + " " +
                                       std::to_string(static_cast<double>(p.frames) / p.fps) + "\ndump\n";
            auto dumps = RunScript(script);
            ASSERT_EQ(dumps.size(), 1u);
            const bool floor = std::string(popup.button) == "FloorUpgradeButton";
            const int level = floor ? dumps[0]["floors"][0]["level"].get<int>() - 5
                                    : dumps[0]["depot"]["level"].get<int>();
            EXPECT_EQ(level, p.levels) << popup.button << ", " << p.frames << " frames at " << p.fps << " fps";
        }
}

} // namespace

namespace {

// The buy-floor offer of a loaded game, as the player finds it from the first frame:
// shown at the level for it with no video in sight, interactable only with the money,
// and never a purchase that the balance does not cover.
TEST(RealScene, TheFloorOfferIsRightFromTheFirstFrameAndNoPurchaseGoesBelowZero) {
    // Level 5, one cent short of the second floor, no video loaded.
    auto shortOfIt = RunScript("set double money 59.99\nset int PLayerLevel 5\nstart\nadvance 0.5\ndump\n"
                               "click BuyNewFloorButton\nadvance 0.1\nads rewarded load\nadvance 0.1\n"
                               "click BuyNewFloorButton\nadvance 0.1\ndump\n");
    ASSERT_EQ(shortOfIt.size(), 2u);
    const json* buy = Control(shortOfIt[0], "BuyNewFloorButton");
    ASSERT_TRUE(buy);
    EXPECT_TRUE((*buy)["shown"].get<bool>()) << "the offer shows without a video";
    EXPECT_FALSE((*buy)["interactable"].get<bool>()) << "from the first frame";
    EXPECT_TRUE(HasLabel(shortOfIt[0], "$60"));
    for (const auto& d : shortOfIt) {
        EXPECT_EQ(d["floors"].size(), 1u);
        EXPECT_DOUBLE_EQ(d["balance"].get<double>(), 59.99);
    }

    // $700 at level 10 buys the second floor ($60); $640 is short of the third ($720).
    auto twice = RunScript("set double money 700\nset int PLayerLevel 10\nstart\nadvance 0.5\n"
                           "click BuyNewFloorButton\nadvance 0.1\ndump\nclick BuyNewFloorButton\nadvance 0.1\ndump\n");
    ASSERT_EQ(twice.size(), 2u);
    EXPECT_FALSE((*Control(twice[0], "BuyNewFloorButton"))["interactable"].get<bool>());
    EXPECT_TRUE(HasLabel(twice[0], "$720"));
    for (const auto& d : twice) {
        EXPECT_EQ(d["floors"].size(), 2u);
        EXPECT_DOUBLE_EQ(d["balance"].get<double>(), 640);
    }
}

// A tall tower at the level for the next floor: the camera reaches the offer at the
// bottom of the column, and a click there buys the floor.
TEST(RealScene, TheOfferBelowATallTowerIsInReachFromTheFirstFrame) {
    auto dumps = RunScript("set int floors_amount 8\nset int PLayerLevel 40\nset double money 1e12\nstart\n"
                           "advance 0.5\ncamera -1000\nadvance 0.1\nclick BuyNewFloorButton\nadvance 0.1\ndump\n");
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["floors"].size(), 9u);
}

} // namespace
