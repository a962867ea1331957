// The spine of the game: the money balance, lifetime earnings and super eggs, the
// four game-wide events, the save cycle, the sale of eggs, offline income on start
// and return, and the prestige reset. Reached through GameController::Instance().
#pragma once

#include "engine/reactive/Event.h"
#include "engine/reactive/ObservableValue.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/scene/Component.h"

namespace game {

class OfflineIncomePopup;

class GameController : public engine::Behaviour<GameController> {
public:
    // The scene's controller, found on first use and again after it was destroyed.
    static GameController* Instance();
    static void ResetStatics();

    engine::Event<double> MoneyAmountChanged; // the new balance
    engine::Event<double> OnEggsSold;         // the number of eggs sold
    engine::Event<> OnGameReset;
    engine::Ref<game::OfflineIncomePopup> OfflineIncomePopup;
    engine::Event<> OnGameSave;
    double LifetimeEarnings = 0;
    engine::ObservableValue<double> SuperEggs{0};

    double MoneyAmount() const { return m_moneyAmount; }
    void SetMoneyAmount(double value);
    // The super eggs a prestige reset would grant now.
    double SuperEggsAvailable() const;
    void SellEggs(double amount);
    void SaveGame(double timestamp);
    // Writes the progress now, at the trusted time (before it is exported or replaced).
    void SaveNow();
    // Saves a second after a player's action (a purchase, a floor, a claimed reward). Calls
    // within that second move the save on, so a held upgrade button saves once, after the hold.
    void SaveSoon();
    // Keeps the state held now as the backup from just before a prestige.
    void KeepBackupBeforePrestige();
    void Reset();

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnApplicationMayEnd() override;
    void OnDestroy() override;

private:
    double Timestamp() const;
    void SetTimestamp(double value);
    void ProcessOfflineIncome(double now);

    double m_moneyAmount = 0;
    bool m_refusedNaN = false;   // logged once
    engine::SubscriptionBag _Disposables;
    engine::Subscription m_saveSoon;
};

} // namespace game
