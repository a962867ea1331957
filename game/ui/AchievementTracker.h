// Watches the game's milestones and earns the achievements: running totals that outlive a
// prestige (eggs sold, money earned, prestiges, videos, taps, days played) are counted here
// and written with every save; the rest is read from the game twice a second. An earned
// achievement is stored at once, told to analytics and shown by the toast.
#pragma once
// Private to game: only its own files include this header.

#include "engine/reactive/SubscriptionBag.h"
#include "engine/scene/Component.h"
#include "game/core/Achievements.h"

#include <array>

namespace game {

class AchievementToast;
class TouchSpeedup;

class AchievementTracker : public engine::Behaviour<AchievementTracker> {
public:
    engine::Ref<AchievementToast> Toast;
    engine::Ref<TouchSpeedup> Touch;

    void Remap(const engine::CloneMap& map) override { map(Toast, Touch); }
    void Awake() override;
    void OnDestroy() override;

    // The measure's value now (a running total, or read from the game).
    double Value(Measure m) const;
    bool Earned(const Achievement& a) const;
    // Earns whatever is due now; called twice a second, and by tests.
    void Check();

private:
    void Add(Measure m, double amount);
    void CountToday();
    void Save();

    static constexpr std::size_t kMaxAchievements = 64;
    std::array<double, kMeasureCount> m_totals{};
    std::array<bool, kMaxAchievements> m_earned{}; // by index in AllAchievements()
    double m_lastBalance = 0;
    double m_lastDay = -1;
    engine::SubscriptionBag m_subscriptions;
};

} // namespace game
