// The rise-and-fade of a floating label (a world label or a UI text): fade in, rise
// with an out-cubic ease, fade out from 0.65 s, then hide the label, which returns it
// to its pool. The random durations and rise are drawn once and kept for every replay.
#pragma once

#include "engine/scene/Component.h"
#include "engine/tween/Tween.h"

#include <memory>

namespace game {

class IncomeTextAnimation : public engine::Behaviour<IncomeTextAnimation> {
public:
    // Nominal rise in local units.
    float y = 5;

    IncomeTextAnimation() = default;
    // A copy builds its own sequence when it wakes.
    IncomeTextAnimation(const IncomeTextAnimation& o) : Behaviour(o), y(o.y) {}
    ~IncomeTextAnimation() override;

    // The drawn timings (for tests): fade-in length, rise and rise duration; 0 before Awake.
    float FadeInDuration() const { return m_fadeIn; }
    float Rise() const { return m_rise; }
    float RiseDuration() const { return m_riseDuration; }
    bool HasAnimation() const { return m_sequence != nullptr; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::unique_ptr<engine::Sequence> m_sequence;
    float m_fadeIn = 0;
    float m_rise = 0;
    float m_riseDuration = 0;
};

} // namespace game
