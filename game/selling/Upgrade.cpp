/*
 * Checks an upgrade's cost against the balance of its currency and keeps its purchase count in the
 * preferences under its id.
 */
#include "game/selling/Upgrade.h"

#include "game/core/GameController.h"
#include "game/core/Prefs.h"

namespace game {

bool Upgrade::IsPurchaseable() const {
    GameController* gc = GameController::Instance();
    if (!gc) return false;
    switch (currency) {
    case Currency::cash:
        return GetCost() <= gc->MoneyAmount();
    case Currency::superhoney:
        return GetCost() <= gc->SuperEggs.Value();
    }
    // Reached only with a value outside the enum.
    return false;
}

void Upgrade::LoadSaveData() {
    count = Prefs().GetInt(id, 0);
}

void Upgrade::Save() const {
    Prefs().SetInt(id, count);
}

} // namespace game
