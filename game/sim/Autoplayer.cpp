/*
 * Plays the game unattended by pressing its buttons at a steady pace. Step sets the pace and
 * Decide takes one turn: an open popup comes first, then levelling up, prestige, the boost and
 * video buttons, a new floor and, last, upgrades. Opening a popup usually ends the turn, and
 * HandlePopup answers it on the next one.
 */
#include "game/sim/Autoplayer.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/scene/GameSession.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/Ad2XIncome.h"
#include "game/ui/LevelUpPopup.h"
#include "game/ui/OfflineIncomePopup.h"
#include "game/ui/SpriteButton.h"
#include "game/ui/SuperHoneyPopup.h"
#include "game/ui/UIPopup.h"
#include "game/ui/UpgradeFloorPopup.h"
#include "game/ui/UpgradePipePopup.h"

#include <cmath>

namespace game::sim {

namespace {

// Presses an interface button the way a click does: only while shown and interactable.
bool Press(engine::Button* b) {
    if (!b || !b->GetGameObject().ActiveInHierarchy() || !b->Interactable()) return false;
    b->Click();
    return true;
}

bool Press(game::SpriteButton* b) {
    if (!b || !b->GetGameObject().ActiveInHierarchy() || !b->Interactable.Value()) return false;
    b->onClick.Raise();
    return true;
}

// Eggs per second of a floor at a level (for comparing choices).
double HoneyAt(const game::Floor& f, int level) { return game::Economy::FloorEggsPerSecond(f.Stage, level); }

} // namespace

void Autoplayer::Step(float dt) {
    m_untilDecision -= dt;
    if (m_untilDecision > 0) return;
    // Set afresh rather than added to, so overshoot is dropped: with steps of 0.2 the next
    // decision comes after 0.6, and one long step still makes a single decision.
    m_untilDecision = 0.5f;
    Decide();
}

bool Autoplayer::HandlePopup() {
    game::UIPopup* open = game::UIPopup::CurrentOpen();
    if (!open) return false;
    const auto& o = m_session.Objects();
    if (open == o.offlineIncomePopup.Get()) {
        // The doubled reward is tried first; the plain claim is pressed only when that button is
        // hidden or not interactable.
        if (!Press(o.offlineIncomePopup->DoubleCollectButton.Get())) Press(o.offlineIncomePopup->ClaimButton.Get());
    } else if (open == o.levelUpPopup.Get()) {
        if (!Press(o.levelUpPopup->LevelupButton2X.Get())) Press(o.levelUpPopup->LevelupButton.Get());
    } else if (open == o.prestigePopup.Get()) {
        if (Press(o.prestigePopup->ClaimButton.Get())) ++m_prestiges;
        else open->Close();
    } else {
        open->Close();
    }
    return true;
}

void Autoplayer::Decide() {
    if (HandlePopup()) return;
    const auto& o = m_session.Objects();
    game::GameController* gc = o.gameController.Get();
    game::PlayerLevel* level = o.playerLevel.Get();
    game::FloorManager* floors = o.floorManager.Get();
    if (!gc || !level || !floors) return;

    if (Press(level->LevelupButton.Get())) return; // opens the level-up popup

    double claimable = gc->SuperEggsAvailable();
    // Prestige must at least double the super eggs: with 5 owned, 5 claimable is enough and 4 is
    // not; with none owned, 3 are needed.
    if (claimable >= 3 && claimable >= gc->SuperEggs.Value()) {
        if (auto* popup = o.prestigePopup.Get()) {
            popup->Open();
            return;
        }
    }

    if (auto* boost = o.boost.Get()) Press(boost->Button.Get());
    Press(floors->WatchVideoButton.Get());
    if (Press(floors->BuyNewFloorButton.Get())) return;
    BuyUpgrades();
}

void Autoplayer::BuyUpgrades() {
    const auto& o = m_session.Objects();
    game::GameController* gc = o.gameController.Get();
    game::Depot* depot = o.depot.Get();
    game::FloorManager* floors = o.floorManager.Get();
    // Decide has already checked the controller and the floor manager for null, but not the depot.
    if (!depot) return;
    // Save up for the next floor when it is almost affordable and the level allows it.
    for (int bought = 0; bought < 40; ++bought) {
        double money = gc->MoneyAmount();
        double produced = floors->TotalHoneyPerSecond();
        double carried = depot->GetCapacity() / static_cast<double>(depot->GetTruckDelay());
        double depotPrice = depot->GetNextLevelUpgradePrice(depot->Level);
        // The depot goes first once floors make over 70% of what it carries: capacity 100 at delay
        // 4 carries 25, so above 17.5. If its price is out of reach, floors are considered
        // instead.
        if (produced > 0.7 * carried && depotPrice <= money) {
            depot->Upgrade();
            continue;
        }
        game::Floor* best = nullptr;
        double bestValue = 0;
        for (auto& ref : floors->Floors) {
            game::Floor* f = ref.Get();
            if (!f || f->IsMaxLevel()) continue;
            double price = f->GetLevelUpgradePrice(f->Level);
            if (!(price < money)) continue;
            double gain = HoneyAt(*f, f->Level + 1) - HoneyAt(*f, f->Level);
            // Gain per coin decides: 6 more for 200 (0.03) beats 10 more for 500 (0.02). A tie
            // keeps the earlier floor, and a floor with no gain is never chosen.
            double value = gain / price;
            if (value > bestValue) {
                bestValue = value;
                best = f;
            }
        }
        if (!best) return;
        // Through the floor's popup, as a player would.
        floors->OpenFloorUpgradePopup(*best);
        auto* popup = o.floorPopup.Get();
        bool pressed = popup && Press(popup->UpgradeButton.Get());
        if (game::UIPopup::CurrentOpen() == popup && popup) popup->Close();
        // Without a press nothing was bought, and further rounds would pick the same floor again.
        if (!pressed) return;
    }
}

} // namespace game::sim
