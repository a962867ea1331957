/*
 * Keeps running totals in memory: Awake loads them from the preferences store, the controller's
 * events and the per-frame Update raise them, and Save copies them back. Balance and depot amount
 * are compared with the last value seen, so only rises count. Loading overwrites the fields, so
 * Awake has to come before anything is gathered.
 */
#include "game/ui/PlayStatistics.h"

#include "engine/loop/Engine.h"
#include "engine/scene/Scene.h"
#include "game/core/GameController.h"
#include "game/core/OptionKeys.h"
#include "game/core/Prefs.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"

#include <algorithm>
#include <cmath>

namespace game {

engine::Ref<PlayStatistics> PlayStatistics::m_instance;

PlayStatistics* PlayStatistics::Instance() {
    // The scene is searched only while the cached reference is empty; without a scene or a match
    // the result is null.
    if (!m_instance)
        if (engine::Scene* s = engine::Scene::Current()) m_instance = s->FindObjectOfType<PlayStatistics>();
    return m_instance.Get();
}

namespace {
// A stored figure that is not a finite, non-negative number counts as never gathered.
double Figure(std::string_view key) {
    const double v = Prefs().GetDouble(key, 0);
    return std::isfinite(v) && v > 0 ? v : 0;
}
} // namespace

void PlayStatistics::Awake() {
    PlaySeconds = Figure(keys::StatPlayTime);
    EggsProduced = Figure(keys::StatEggsProduced);
    EggsSold = Figure(keys::StatEggsSold);
    MoneyEarned = Figure(keys::StatEarnings);
    Prestiges = std::max<int32_t>(0, Prefs().GetInt(keys::StatPrestiges, 0));
    BestIncomePerSecond = Figure(keys::StatBestIncome);
}

void PlayStatistics::Start() {
    GameController* gc = GameController::Instance();
    if (!gc) return;
    // The balance at this moment is the baseline, so money already held does not count as earned.
    m_balance = gc->MoneyAmount();
    Subscriptions() += gc->MoneyAmountChanged.Subscribe([this](double b) { OnMoneyAmountChanged(b); });
    Subscriptions() += gc->OnEggsSold.Subscribe([this](double eggs) { EggsSold += eggs; });
    Subscriptions() += gc->OnGameReset.Subscribe([this] { ++Prestiges; });
}

void PlayStatistics::OnMoneyAmountChanged(double balance) {
    // From 100 to 150 adds 50; spending down to 120 adds nothing but moves the baseline, so a
    // later 130 adds 10.
    if (balance > m_balance && std::isfinite(balance)) MoneyEarned += balance - m_balance;
    m_balance = balance;
}

void PlayStatistics::Update() {
    const float dt = GetEngine().GetTime().UnscaledDeltaTime();
    PlaySeconds += dt;
    m_sinceSave += dt;
    if (m_sinceSave >= kSaveSeconds) {
        m_sinceSave = 0;
        Save();
    }
    // Play time and saving come before this point, so they go on without a depot.
    Depot* depot = Depot::Instance();
    if (!depot) return;
    // The depot only fills from the floors (trucks and resets empty it).
    if (m_depotAmount >= 0 && depot->Amount > m_depotAmount) EggsProduced += depot->Amount - m_depotAmount;
    // The first look only sets this baseline, so eggs already in the depot are not counted; after
    // a fall, counting resumes from the lower amount.
    m_depotAmount = depot->Amount;
    m_sinceIncomeCheck += dt;
    if (m_sinceIncomeCheck < 1) return;
    m_sinceIncomeCheck = 0;
    if (FloorManager* floors = FloorManager::Instance()) {
        const double income = floors->TotalHoneyPerSecond() * depot->GetPricePerOneEgg();
        if (std::isfinite(income)) BestIncomePerSecond = std::max(BestIncomePerSecond, income);
    }
}

void PlayStatistics::Save() const {
    engine::PreferencesStore& store = Prefs();
    store.SetDouble(keys::StatPlayTime, PlaySeconds);
    store.SetDouble(keys::StatEggsProduced, EggsProduced);
    store.SetDouble(keys::StatEggsSold, EggsSold);
    store.SetDouble(keys::StatEarnings, MoneyEarned);
    store.SetInt(keys::StatPrestiges, Prestiges);
    store.SetDouble(keys::StatBestIncome, BestIncomePerSecond);
}

} // namespace game
