/*
 * Turns egg sales into level progress and keeps the level-up widgets in step. Awake reads the
 * saved level and total before it subscribes to the controller's sale, save and reset events;
 * Start then draws the first view. Each sale goes through OnSold into UpdateView, which compares
 * the running total with the next threshold. The total is cumulative and is not zeroed by a
 * level-up, so progress is measured between two thresholds.
 */
#include "game/selling/PlayerLevel.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/core/Economy.h"
#include "game/core/GameController.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"

#include <cmath>
#include <string>

namespace game {

PlayerLevel* PlayerLevel::Instance() { return engine::Context::Current().FindCached<PlayerLevel>(); }

void PlayerLevel::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<PlayerLevel>>(); }

// Computed anew on each call, because the threshold also depends on the super eggs available now;
// without a game controller they count as 0.
double PlayerLevel::GetAmountForLevel(int level) const {
    GameController* gc = GameController::Instance();
    return Economy::PlayerLevelThreshold(level, gc ? gc->SuperEggsAvailable() : 0.0);
}

double PlayerLevel::GetLevelUpReward() const {
    FloorManager* floors = FloorManager::Instance();
    Depot* depot = Depot::Instance();
    // With no floor manager the income counts as 0, and with no depot an egg counts as worth 1.
    const double perSecond = floors ? floors->TotalHoneyPerSecond() : 0.0;
    const double price = depot ? depot->GetPricePerOneEgg() : 1.0;
    return Economy::LevelUpReward(perSecond, price, CurrentLevel);
}

// TotalSoldAmount stays as it is: held at the old next threshold, it is now the start of the new
// level, so UpdateView brings the bar back to empty.
void PlayerLevel::DoLevelup() {
    if (CurrentLevel >= kMaxLevel) return;
    CurrentLevel += 1;
    UpdateLevelText();
    UpdateView();
    if (OnPlayerLevelUp.HasSubscribers()) OnPlayerLevelUp.Raise(CurrentLevel);
}

void PlayerLevel::Awake() {
    // Loaded at creation, so that the first frames of the others (the floor manager's
    // floor offer) see the player's own level, not the starting one.
    OnGameLoad();
    if (GameController* gc = GameController::Instance()) {
        Subscriptions() += gc->OnEggsSold.Subscribe([this](double amount) { OnSold(amount); });
        Subscriptions() += gc->OnGameSave.Subscribe([this] { OnGameSave(); });
        Subscriptions() += gc->OnGameReset.Subscribe([this] { OnGameReset(); });
    }
}

void PlayerLevel::Start() {
    UpdateView();
    UpdateLevelText();
}

void PlayerLevel::UpdateView() {
    const double next = NextLevelAmount();
    const bool due = TotalSoldAmount >= next;
    // Eggs sold beyond the threshold are dropped.
    if (due) TotalSoldAmount = next;
    if (LevelupButton) LevelupButton->SetInteractable(due);
    if (LevelUpRays) LevelUpRays->GetGameObject().SetActive(due);
    const double current = CurrentLevelAmount();
    // The share of the way between the two thresholds: with 100 for this level, 300 for the next
    // and 150 sold, (150 - 100) / (300 - 100) = 0.25.
    if (Progress) Progress->SetFillAmount(static_cast<float>((TotalSoldAmount - current) / (next - current)));
}

void PlayerLevel::UpdateLevelText() {
    if (LevelText) LevelText->SetText(engine::Format("Level {0}", std::to_string(CurrentLevel)));
}

void PlayerLevel::OnSold(double amount) {
    TotalSoldAmount += amount;
    UpdateView();
}

void PlayerLevel::OnGameLoad() {
    engine::PreferencesStore& prefs = Prefs();
    CurrentLevel = prefs.GetInt(keys::PlayerLevel, 1);
    TotalSoldAmount = prefs.GetDouble(keys::PlayerTotalSold, 0);
}

void PlayerLevel::OnGameSave() {
    engine::PreferencesStore& prefs = Prefs();
    prefs.SetInt(keys::PlayerLevel, CurrentLevel);
    prefs.SetDouble(keys::PlayerTotalSold, TotalSoldAmount);
}

// Changes memory and the view only; the stored values change when OnGameSave next runs.
void PlayerLevel::OnGameReset() {
    CurrentLevel = 1;
    TotalSoldAmount = 0;
    UpdateLevelText();
    UpdateView();
}

} // namespace game
