// The first-time hint of a new game: a hand points at the first floor's yard with "Tap
// to speed up the chickens", after the first tap at the floor's upgrade button with
// "Upgrade the floor"; the first purchase of any kind (a floor level, a depot level, a
// new floor) ends it for good. Hidden while a popup is open.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace engine {
class RectTransform;
}

namespace game {

class FirstTimeHint : public engine::Behaviour<FirstTimeHint> {
public:
    engine::Ref<engine::GameObject> Hand;    // moved to the point it shows; its top is the fingertip
    engine::Ref<engine::Text> Caption;       // in a pill of its own under the hand, beside it in the canvas
    engine::Ref<engine::GameObject> Ground;  // where the first step waits for a tap

    enum class Step { Tap, Upgrade, Done };
    Step CurrentStep() const { return m_step; }

    void Remap(const engine::CloneMap& map) override;
    void Start() override;
    void Update() override;

private:
    bool Purchased() const;
    void Finish();
    void SetShown(bool shown);                  // the hand and the caption's pill
    engine::RectTransform* CaptionPill() const; // the caption's parent

    static constexpr float kBob = 18;        // how far the finger moves as it taps
    static constexpr float kCaptionGap = 45; // from the hand's lowest bottom to the caption's middle

    Step m_step = Step::Done;
    float m_time = 0;
};

} // namespace game
