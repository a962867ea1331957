// The floor and depot upgrade popups: their labels, the affordability rules (strict for
// floors, inclusive for the depot), closing at the floor's top level, and the balance
// following only while open.
#include "UiTestWorld.h"

#include "game/core/BigNumbers.h"
#include "game/production/Floor.h"
#include "game/selling/Depot.h"
#include "game/ui/UpgradeFloorPopup.h"
#include "game/ui/UpgradePipePopup.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using uitest::UiTestWorld;

// Builds both upgrade popups by hand on top of the shared interface world, and checks them against
// a real floor, depot and money controller. Each test puts a level and a balance in place, opens a
// popup, and then reads its label texts and whether its button is interactable. Purchases go
// through a simulated press, so a disabled button stops them as it would for a player. The balance
// reaches an open popup through the controller, which is why several tests change the money after
// opening.
struct UpgradeWorld : UiTestWorld {
    UpgradeWorld() {
        floor = &scene->CreateObject("Floor 1").AddComponent<game::Floor>();
        depot = &scene->CreateObject("Depot").AddComponent<game::Depot>();

        // The popup starts hidden, and its labels and button are assigned before Start() runs the
        // first frame, so it never runs with empty references.
        floorPopup = &AddPopup<game::UpgradeFloorPopup>("UpgradeFloorPopup");
        floorPopup->Title = AddText(*floorPopup, "Title");
        floorPopup->UpgradeButton = AddButton(*floorPopup, "Upgrade");
        floorPopup->UpgradePrice = AddText(*floorPopup, "Price");
        floorPopup->CurrentLevelCells = AddText(*floorPopup, "Cells");
        floorPopup->NextLevelCells = AddText(*floorPopup, "NextCells");
        floorPopup->CurrentLevelSpeed = AddText(*floorPopup, "Speed");
        floorPopup->NextLevelSpeed = AddText(*floorPopup, "NextSpeed");
        floorPopup->CurrentLevelProduction = AddText(*floorPopup, "Production");
        floorPopup->NextLevelProduction = AddText(*floorPopup, "NextProduction");

        pipePopup = &AddPopup<game::UpgradePipePopup>("UpgradePipePopup");
        pipePopup->Title = AddText(*pipePopup, "Title");
        pipePopup->UpgradeButton = AddButton(*pipePopup, "Upgrade");
        pipePopup->UpgradePrice = AddText(*pipePopup, "Price");
        pipePopup->CurrentLevelIncome = AddText(*pipePopup, "Income");
        pipePopup->CurrentLevelSpeed = AddText(*pipePopup, "Speed");
        pipePopup->NextLevelSpeed = AddText(*pipePopup, "NextSpeed");
        pipePopup->CurrentLevelCapacity = AddText(*pipePopup, "Capacity");
        pipePopup->NextLevelCapacity = AddText(*pipePopup, "NextCapacity");
        Start();
    }
    // Writes the level straight into the floor, without a purchase, and does so before Open(),
    // because the labels are filled from the floor's state at that moment. It may be called again
    // while the popup is open.
    void OpenFloor(int32_t level, int32_t stage = 1) {
        floor->Stage = stage;
        floor->Level = level;
        floorPopup->CurrentFloor = *floor;
        floorPopup->Open();
    }
    // Follows the floor's current Level, so the result changes after each purchase. Set Level
    // first, then ask for the price.
    double FloorPrice() const { return floor->GetLevelUpgradePrice(floor->Level); }
    // The depot's Level counts from 0, so a new depot asks for the price of level 0 while its
    // popup says "Level 1".
    double DepotPrice() const { return depot->GetNextLevelUpgradePrice(depot->Level); }

    // Borrowed pointers to objects in the scene, which the base class destroys; they are valid
    // only as long as this world.
    game::Floor* floor = nullptr;
    game::Depot* depot = nullptr;
    game::UpgradeFloorPopup* floorPopup = nullptr;
    game::UpgradePipePopup* pipePopup = nullptr;
};

TEST(UpgradeFloorPopup, LabelsShowTheFloorAndWhatTheNextLevelAdds) {
    struct Case {
        int32_t stage, level;
        const char* title;
        const char* cells;
        const char* nextCells;
        const char* speed;
    };
    // Speed grows by one point per level from 100%: level 9 gives 100 + 8 = 108%. The second cell
    // comes at level 10, so level 9 is the row that announces "+1".
    const Case cases[] = {
        {1, 1, "Stage 1 - Level 1", "1", "+0", "100%"},
        {2, 9, "Stage 2 - Level 9", "1", "+1", "108%"}, // one chicken more at level 10
        {1, 10, "Stage 1 - Level 10", "2", "+0", "109%"},
        {3, 11, "Stage 3 - Level 11", "2", "+0", "110%"},
    };
    // One world serves all the rows, so each later row also checks that opening again replaces the
    // previous row's labels.
    UpgradeWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        w.OpenFloor(c.level, c.stage);
        const game::UpgradeFloorPopup& p = *w.floorPopup;
        EXPECT_EQ(p.Title->GetText(), c.title);
        EXPECT_EQ(p.CurrentLevelCells->GetText(), c.cells);
        EXPECT_EQ(p.NextLevelCells->GetText(), c.nextCells);
        EXPECT_EQ(p.CurrentLevelSpeed->GetText(), c.speed);
        EXPECT_EQ(p.NextLevelSpeed->GetText(), "+1%");
        // The expected text comes from the floor's own price and the game's formatter, so this
        // checks which amount is shown, not the price formula.
        EXPECT_EQ(p.UpgradePrice->GetText(), "$" + game::BigNumbers::Get(w.FloorPrice(), 1000000));
        const double perOne = w.floor->GetAmountPerOne();
        EXPECT_EQ(p.CurrentLevelProduction->GetText(), game::BigNumbers::Get(perOne, 1000000));
        EXPECT_EQ(p.NextLevelProduction->GetText(),
                  "+" + game::BigNumbers::Get(w.floor->GetAmountPerOne(c.level + 1) - perOne, 1000000));
    }
}

TEST(UpgradePopups, AffordabilityIsStrictForFloorsAndInclusiveForTheDepot) {
    struct Case {
        const char* name;
        double offset; // balance minus price
        bool floorEnabled, depotEnabled;
    };
    const Case cases[] = {
        {"one short", -1, false, false},
        {"exactly the price", 0, false, true},
        {"one more", 1, true, true},
    };
    // A fresh world for each row keeps the balance and button states of one row out of the next.
    // The offsets of 1 need prices small enough for a double to tell the neighbours apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpgradeWorld w;
        // Level must be set before FloorPrice() is read, or the balance would be built on another
        // level's price.
        w.floor->Level = 20;
        w.controller->SetMoneyAmount(w.FloorPrice() + c.offset);
        w.OpenFloor(20);
        EXPECT_EQ(w.floorPopup->UpgradeButton->Interactable(), c.floorEnabled);

        w.depot->Level = 3;
        w.controller->SetMoneyAmount(w.DepotPrice() + c.offset);
        w.pipePopup->Open();
        EXPECT_EQ(w.pipePopup->UpgradeButton->Interactable(), c.depotEnabled);
    }
}

TEST(UpgradeFloorPopup, ButtonFollowsTheBalanceOnlyWhileOpen) {
    UpgradeWorld w;
    w.OpenFloor(5);
    EXPECT_FALSE(w.floorPopup->UpgradeButton->Interactable());
    // Twice the price, since a balance equal to it would leave the floor's button disabled.
    w.controller->SetMoneyAmount(w.FloorPrice() * 2);
    EXPECT_TRUE(w.floorPopup->UpgradeButton->Interactable());
    w.floorPopup->Close();
    // A popup that still listened would disable its button at a zero balance, so the button
    // staying enabled proves that closing ended the updates.
    w.controller->SetMoneyAmount(0);
    EXPECT_TRUE(w.floorPopup->UpgradeButton->Interactable()); // no longer told
}

TEST(UpgradeFloorPopup, BuyingRefreshesTheLabelsAndTheTopLevelCloses) {
    UpgradeWorld w;
    w.controller->SetMoneyAmount(1e300);
    w.OpenFloor(298);
    UiTestWorld::Press(*w.floorPopup->UpgradeButton);
    EXPECT_EQ(w.floor->Level, 299);
    EXPECT_EQ(w.floorPopup->Title->GetText(), "Stage 1 - Level 299");
    EXPECT_TRUE(w.floorPopup->GetGameObject().ActiveSelf());

    // The press from 299 reaches the top level, 300, and closes the popup without refreshing the
    // title.
    UiTestWorld::Press(*w.floorPopup->UpgradeButton);
    EXPECT_EQ(w.floor->Level, 300);
    EXPECT_FALSE(w.floorPopup->GetGameObject().ActiveSelf());
    EXPECT_EQ(w.floorPopup->Title->GetText(), "Stage 1 - Level 299"); // never shows 301 or 300
}

TEST(UpgradeFloorPopup, ClicksStopWhenTheMoneyRunsOut) {
    UpgradeWorld w;
    w.OpenFloor(1);
    // Enough for levels 1 and 2 and a little over, not for level 3.
    w.controller->SetMoneyAmount(w.floor->GetLevelUpgradePrice(1) + w.floor->GetLevelUpgradePrice(2) + 0.01);
    // The first two presses raise the floor from 1 to 3, and the other three meet a disabled
    // button. The extra 0.01 matters: after the first purchase the balance must still be above the
    // second price, not equal to it.
    for (int i = 0; i < 5; ++i)
        UiTestWorld::Press(*w.floorPopup->UpgradeButton);
    EXPECT_EQ(w.floor->Level, 3);
    EXPECT_FALSE(w.floorPopup->UpgradeButton->Interactable());
}

TEST(UpgradePipePopup, NewGameShowsLevel1And100PercentThenLevel2And101) {
    UpgradeWorld w;
    // Set before Open(), which fills the income label: 1 super egg gives 1 + 0.03 = 1.03.
    w.controller->SuperEggs.SetValue(1); // a price per egg of 1.03
    w.controller->SetMoneyAmount(1000);
    w.pipePopup->Open();
    const game::UpgradePipePopup& p = *w.pipePopup;
    EXPECT_EQ(p.Title->GetText(), "Level 1");
    EXPECT_EQ(p.CurrentLevelSpeed->GetText(), "100%");
    EXPECT_EQ(p.NextLevelSpeed->GetText(), "+1%");
    EXPECT_EQ(p.CurrentLevelIncome->GetText(), "$1.03");
    EXPECT_EQ(p.UpgradePrice->GetText(),
              "$" + game::BigNumbers::Get(w.depot->GetNextLevelUpgradePrice(0), 1000000));
    EXPECT_EQ(p.CurrentLevelCapacity->GetText(), game::BigNumbers::Get(w.depot->GetCapacity(0), 1000000));
    EXPECT_EQ(p.NextLevelCapacity->GetText(),
              "+" + game::BigNumbers::Get(w.depot->GetCapacity(1) - w.depot->GetCapacity(0), 1000000));

    UiTestWorld::Press(*w.pipePopup->UpgradeButton);
    EXPECT_EQ(w.depot->Level, 1);
    EXPECT_EQ(p.Title->GetText(), "Level 2");
    EXPECT_EQ(p.CurrentLevelSpeed->GetText(), "101%");
    EXPECT_TRUE(w.pipePopup->GetGameObject().ActiveSelf()); // stays open: the depot has no top level
}

TEST(UpgradePipePopup, ButtonFollowsTheBalanceOnlyWhileOpen) {
    UpgradeWorld w;
    w.pipePopup->Open();
    EXPECT_FALSE(w.pipePopup->UpgradeButton->Interactable());
    // Exactly the price is enough here, unlike for a floor.
    w.controller->SetMoneyAmount(w.DepotPrice());
    EXPECT_TRUE(w.pipePopup->UpgradeButton->Interactable());
    w.pipePopup->Close();
    w.controller->SetMoneyAmount(0);
    EXPECT_TRUE(w.pipePopup->UpgradeButton->Interactable());
}

TEST(UpgradeFloorPopup, OpeningForAnotherFloorShowsThatFloor) {
    UpgradeWorld w;
    game::Floor& second = w.scene->CreateObject("Floor 2").AddComponent<game::Floor>();
    second.Stage = 2;
    second.Level = 40;
    w.OpenFloor(7);
    w.floorPopup->CurrentFloor = second;
    w.floorPopup->Open();
    EXPECT_EQ(w.floorPopup->Title->GetText(), "Stage 2 - Level 40");
    // The test never calls Close(), so the one close counted comes from opening the popup while it
    // was already open.
    EXPECT_EQ(w.floorPopup->PopupClosesCount(), 1);
}

} // namespace
