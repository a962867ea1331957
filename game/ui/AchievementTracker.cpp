/*
 * Feeds game events into running totals and compares every measure with its achievement's target.
 * Awake loads the totals and earned flags, then subscribes the handlers that call Add and starts
 * the timer that calls Check. Totals change in memory and reach the preferences only in Save, when
 * the game saves, whereas an earned flag is written as soon as Check sets it. Flags are held by
 * position in AllAchievements() but stored under each achievement's own key.
 */
#include "game/ui/AchievementTracker.h"

#include "engine/loop/Engine.h"
#include "engine/loop/Scheduler.h"
#include "game/core/GameController.h"
#include "game/core/Prefs.h"
#include "game/core/TimeController.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/production/TouchSpeedup.h"
#include "game/selling/Depot.h"
#include "game/selling/PlayerLevel.h"
#include "game/services/AdController.h"
#include "game/scene/AchievementToast.h"
#include "sdk/analytics/Analytics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

namespace {
constexpr float kCheckSeconds = 0.5f;
constexpr std::string_view kLastDayKey = "ach_stat_last_day";
} // namespace

void AchievementTracker::Awake() {
    auto& prefs = Prefs();
    // Only kept totals are loaded, with a negative stored value raised to 0. The other measures
    // are read live by Value, so their slots stay unused.
    for (int m = 0; m < kMeasureCount; ++m)
        if (IsKeptTotal(static_cast<Measure>(m)))
            m_totals[static_cast<std::size_t>(m)] = std::max(0.0, prefs.GetDouble(StatKey(static_cast<Measure>(m)), 0));
    // No real day gives -1, so the first valid time after a fresh start counts as a new day.
    m_lastDay = prefs.GetDouble(kLastDayKey, -1);
    const auto all = AllAchievements();
    for (std::size_t i = 0; i < all.size() && i < kMaxAchievements; ++i) m_earned[i] = prefs.GetBool(EarnedKey(all[i]), false);
    engine::Ref<AchievementTracker> self(this);
    if (GameController* gc = GameController::Instance()) {
        // Taken before subscribing, so the balance already held is not counted as income at the
        // first change.
        m_lastBalance = gc->MoneyAmount();
        m_subscriptions += gc->OnEggsSold.Subscribe([this](double eggs) { Add(Measure::EggsSold, eggs); });
        m_subscriptions += gc->MoneyAmountChanged.Subscribe([this](double balance) {
            // Income is what raised the balance; purchases lower it and count for nothing.
            if (balance > m_lastBalance) Add(Measure::MoneyEarned, balance - m_lastBalance);
            // Follows the balance down as well: 100 to 150 adds 50, a purchase down to 120 adds
            // nothing, and a rise to 130 then adds 10.
            m_lastBalance = balance;
        });
        m_subscriptions += gc->OnGameReset.Subscribe([this] {
            Add(Measure::Prestiges, 1);
            // Income after the reset is measured from zero; against the old, larger balance it
            // would not register as a rise.
            m_lastBalance = 0;
        });
        m_subscriptions += gc->OnGameSave.Subscribe([this] { Save(); });
    }
    m_subscriptions += AdController::OnVideoRewarded().Subscribe([this] { Add(Measure::Videos, 1); });
    if (TouchSpeedup* touch = Touch.Get()) m_subscriptions += touch->Tapped.Subscribe([this] { Add(Measure::Taps, 1); });
    m_subscriptions += GetEngine().GetScheduler().Every(
        kCheckSeconds,
        [self] {
            if (self) self->Check();
        },
        engine::TimeKind::Real, -1, this);
}

// The handlers hold a bare `this`, so they must be gone before the object is.
void AchievementTracker::OnDestroy() { m_subscriptions.Dispose(); }

void AchievementTracker::Add(Measure m, double amount) {
    double& total = m_totals[static_cast<std::size_t>(m)];
    // A sum that overflows to infinity is held at the largest finite double, so the stored total
    // remains an ordinary number.
    total = std::min(total + amount, std::numeric_limits<double>::max());
}

void AchievementTracker::CountToday() {
    const double now = TimeController::Instance().CurrentTime().Value();
    if (now <= 0) return; // no trusted time yet
    // Whole days of 86400 seconds: a time of 1000000 gives day 11, and every later check within
    // that day returns on the next line.
    const double day = std::floor(now / 86400);
    if (day == m_lastDay) return;
    m_lastDay = day;
    Add(Measure::DaysPlayed, 1);
}

double AchievementTracker::Value(Measure m) const {
    switch (m) {
    case Measure::FloorsOwned:
        if (FloorManager* floors = FloorManager::Instance()) return static_cast<double>(floors->Floors.size());
        return 0;
    case Measure::FloorLevel: {
        double best = 0;
        if (FloorManager* floors = FloorManager::Instance())
            for (const auto& f : floors->Floors)
                if (const Floor* floor = f.Get()) best = std::max(best, static_cast<double>(floor->Level));
        return best;
    }
    case Measure::DepotLevel:
        if (Depot* depot = Depot::Instance()) return depot->Level;
        return 0;
    case Measure::PlayerLevel:
        if (PlayerLevel* level = PlayerLevel::Instance()) return level->CurrentLevel;
        return 0;
    case Measure::SuperEggs:
        if (GameController* gc = GameController::Instance()) return gc->SuperEggs.Value();
        return 0;
    default:
        return m_totals[static_cast<std::size_t>(m)];
    }
}

bool AchievementTracker::Earned(const Achievement& a) const {
    const auto all = AllAchievements();
    // The index comes from the address, so `a` must be a reference to an element of
    // AllAchievements(), not to a copy.
    const std::size_t i = static_cast<std::size_t>(&a - all.data());
    return i < kMaxAchievements && m_earned[i];
}

void AchievementTracker::Check() {
    // Done first, so that a day beginning now can earn its achievement in this same pass.
    CountToday();
    const auto all = AllAchievements();
    for (std::size_t i = 0; i < all.size() && i < kMaxAchievements; ++i) {
        const Achievement& a = all[i];
        // An earned achievement is never measured again, so it stays earned if a live value such
        // as the floor count later drops.
        if (m_earned[i] || Value(a.measure) < a.target) continue;
        m_earned[i] = true;
        Prefs().SetBool(EarnedKey(a), true);
        sdk::Analytics::Current().DesignEvent(AnalyticsId(a));
        if (AchievementToast* toast = Toast.Get()) toast->Show(a);
    }
}

void AchievementTracker::Save() {
    auto& prefs = Prefs();
    for (int m = 0; m < kMeasureCount; ++m)
        if (IsKeptTotal(static_cast<Measure>(m)))
            prefs.SetDouble(StatKey(static_cast<Measure>(m)), m_totals[static_cast<std::size_t>(m)]);
    // Saved together with the totals, so the last counted day and the number of days played agree
    // after a reload.
    prefs.SetDouble(kLastDayKey, m_lastDay);
}

} // namespace game
