/*
 * Loads the saved progress in Awake, keeps it while the game runs and writes it back on a timer,
 * after player actions, on pause and at the end. Balance changes go through SetMoneyAmount, which
 * also grows the lifetime earnings and tells subscribers. Each save stamps the time, and the next
 * start or return measures the absence from that stamp. Delayed callbacks hold an engine::Ref and
 * test it, because the controller may be destroyed before they run.
 */
#include "game/core/GameController.h"

#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/loop/Scheduler.h"
#include "engine/scene/Scene.h"
#include "engine/text/NumberChars.h"
#include "game/core/Economy.h"
#include "game/core/Prefs.h"
#include "game/core/SaveKeys.h"
#include "game/core/TimeController.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"
#include "game/services/Ad2XIncome.h"
#include "game/ui/OfflineIncomePopup.h"
#include "sdk/analytics/Analytics.h"

#include <cmath>
#include <limits>

namespace game {

GameController* GameController::Instance() { return engine::Context::Current().FindCached<GameController>(); }

void GameController::ResetStatics() { engine::Context::Current().Reset<engine::CachedObject<GameController>>(); }

void GameController::Remap(const engine::CloneMap& map) { map(OfflineIncomePopup); }

namespace {
constexpr float kActionSaveDelaySeconds = 1.0f;
// Sums of money saturate at the largest finite number instead of becoming infinite.
double Saturated(double value) {
    // The sign is kept, so negative infinity becomes the lowest finite number. NaN passes through
    // unchanged, which is why SetMoneyAmount tests for it first.
    return std::isinf(value) ? std::copysign(std::numeric_limits<double>::max(), value) : value;
}
} // namespace

// Going from 100 to 150 adds 150 to the lifetime earnings and raises the event with 150; setting
// 150 again does nothing. While nobody subscribes, the balance is merely stored and the lifetime
// earnings stay as they are.
void GameController::SetMoneyAmount(double value) {
    if (std::isnan(value)) {
        // Not a number is never a balance: the balance stays as it is.
        if (!m_refusedNaN) engine::Log::Error("GameController: refused a balance that is not a number");
        m_refusedNaN = true;
        return;
    }
    value = Saturated(value);
    if (value != m_moneyAmount && MoneyAmountChanged.HasSubscribers()) {
        // Taken before the balance is overwritten. The event comes last, so handlers already read
        // the new balance and lifetime earnings.
        double difference = value - m_moneyAmount;
        m_moneyAmount = value;
        // The whole new balance is added, not the increase: the super-egg curve and the
        // level thresholds are tuned to this growth.
        if (difference > 0) LifetimeEarnings = Saturated(LifetimeEarnings + value);
        if (difference != 0) MoneyAmountChanged.Raise(value);
    } else {
        m_moneyAmount = value;
    }
}

double GameController::SuperEggsAvailable() const { return Economy::SuperEggsAvailable(LifetimeEarnings); }

void GameController::SellEggs(double amount) {
    // The price per egg follows the super eggs owned, read here without a round trip
    // through the depot.
    const double income = Economy::SaleIncome(amount, Economy::PricePerEgg(SuperEggs.Value()), Ad2XIncome::IsDoubleIncome());
    // The balance is raised before OnEggsSold, so its handlers see the sale included. With 100
    // super eggs the price is 4, so 10 eggs bring 40, or 80 when doubled.
    SetMoneyAmount(MoneyAmount() + income);
    OnEggsSold.Raise(amount);
}

// OnGameSave comes after the controller's own values are written, so handlers that save their
// state run against a store that already holds this timestamp and balance.
void GameController::SaveGame(double timestamp) {
    SetTimestamp(timestamp);
    auto& prefs = Prefs();
    prefs.SetDouble(keys::Money, m_moneyAmount);
    prefs.SetDouble(keys::LifetimeMoney, LifetimeEarnings);
    prefs.SetDouble(keys::SuperEggs, SuperEggs.Value());
    OnGameSave.Raise();
}

void GameController::SaveNow() { SaveGame(TimeController::Instance().CurrentTime().Value()); }

// The time is read when the timer fires, not when the save is requested, so the stamp matches the
// state written.
void GameController::SaveSoon() {
    engine::Ref<GameController> self(this);
    m_saveSoon = GetEngine().GetScheduler().After(
        kActionSaveDelaySeconds,
        [self] {
            if (self) self->SaveGame(TimeController::Instance().CurrentTime().Value());
        },
        engine::TimeKind::Real, this);
}

void GameController::KeepBackupBeforePrestige() {
    // The save must come first: the backup is taken from the store, which would otherwise still
    // hold the state of an earlier save.
    SaveGame(TimeController::Instance().CurrentTime().Value());
    Prefs().KeepBackup(engine::SaveHistory::Kind::Prestige);
}

// OnGameReset is raised before the save, so what its handlers reset is part of what gets written.
// SuperEggs is not touched here.
void GameController::Reset() {
    SetMoneyAmount(0);
    LifetimeEarnings = 0;
    OnGameReset.Raise();
    SaveGame(TimeController::Instance().CurrentTime().Value());
}

double GameController::Timestamp() const { return Prefs().GetDouble(keys::Timestamp, 0); }

void GameController::SetTimestamp(double value) { Prefs().SetDouble(keys::Timestamp, value); }

// Works out the income of an absence and hands it to the popup; nothing is added to the balance
// here. With a stamp of 1000 and now at 8200, 7200 seconds count, and 10 eggs a second at a price
// of 1 offer about 10,800.
void GameController::ProcessOfflineIncome(double now) {
    // A stamp of zero means no save was made yet, so there is no absence to measure.
    if (Timestamp() <= 0) return;
    double previous = Timestamp();
    // Moved on before the early returns below, so the same absence is not counted again by the
    // next call.
    SetTimestamp(now);
    double elapsed = now - previous;
    char buffer[64];
    char* end = engine::WriteShortest(buffer, elapsed);
    engine::Log::Info("Elapsed: " + std::string(buffer, end));
    // Also turns away a negative absence, which arises when the clock reads earlier than the
    // stamp.
    if (!Economy::PaysOfflineIncome(elapsed)) return;
    elapsed = Economy::OfflineCountedSeconds(elapsed);
    game::OfflineIncomePopup* popup = OfflineIncomePopup.Get();
    FloorManager* floors = FloorManager::Instance();
    Depot* depot = Depot::Instance();
    if (!popup || !floors || !depot) return;
    popup->IncomeAmount = Economy::OfflineIncome(elapsed, floors->TotalHoneyPerSecond(), depot->GetPricePerOneEgg());
    popup->SetCrateFill(Economy::OfflineCrateFill(elapsed));
    popup->Open();
}

void GameController::Awake() {
    sdk::Analytics::Current().Initialize();
    engine::Engine& engine = GetEngine();
    engine.GetTime().SetTargetFrameRate(60);
    engine.App().keepScreenAwake = true;
    auto& prefs = Prefs();
    engine.App().batterySaver = prefs.GetBool(keys::BatterySaver, true);
    SetMoneyAmount(prefs.GetDouble(keys::Money, 0));
    // Must follow SetMoneyAmount, which may add the loaded balance to the lifetime earnings; this
    // assignment replaces that sum with the saved one.
    LifetimeEarnings = prefs.GetDouble(keys::LifetimeMoney, 0);
    SuperEggs.SetValue(prefs.GetDouble(keys::SuperEggs, 0));
    engine::Ref<GameController> self(this);
    // The time is requested first and the save happens in the answer. If the request fails, this
    // round is logged and skipped, and the next one tries again.
    _Disposables += engine.GetScheduler().Every(30.0f, [self] {
        if (!self) return;
        TimeController::Instance().GetTime(
            [self](double t) {
                if (self) self->SaveGame(t);
            },
            [](const std::string& e) { engine::Log::Error("GameController: " + e); });
    });
    // Requested only after the saved values are loaded, so the answer finds them in place whenever
    // it comes.
    TimeController::Instance().GetTime([self](double now) {
        if (self) self->ProcessOfflineIncome(now);
    });
}

void GameController::Start() {
    TimeController::Instance().GetTime([](double) {});
}

void GameController::Update() {
    engine::Engine& engine = GetEngine();
    // Outside development builds the method ends here, so the keys below cannot change a player's
    // progress.
    if (!engine.App().developmentBuild) return;
    if (engine.GetInput().GetKey(engine::Key::Up)) SetMoneyAmount(MoneyAmount() + 10000000);
    if (engine.GetInput().GetKey(engine::Key::Down)) SuperEggs.SetValue(SuperEggs.Value() + 100);
}

// The save on pause sets the stamp from which the return measures. A break of 120 seconds or less
// moves the stamp but pays nothing.
void GameController::OnApplicationPause(bool paused) {
    if (paused) {
        SaveGame(TimeController::Instance().CurrentTime().Value());
    } else {
        engine::Ref<GameController> self(this);
        TimeController::Instance().GetTime([self](double now) {
            if (self) self->ProcessOfflineIncome(now);
        });
    }
}

// Leaving saves the whole state, the same save as the 30-second cycle, with the clock's
// current value (which is also the quit time): the progress since the last periodic
// save (purchases included) would otherwise be lost.
void GameController::OnApplicationQuit() { SaveGame(TimeController::Instance().CurrentTime().Value()); }

// Saves and stops nothing, so play can go on if the end does not come.
void GameController::OnApplicationMayEnd() { SaveGame(TimeController::Instance().CurrentTime().Value()); }

// Ends the 30-second cycle and drops a delayed save that is still waiting.
void GameController::OnDestroy() {
    _Disposables.Dispose();
    m_saveSoon.Dispose();
}

} // namespace game
