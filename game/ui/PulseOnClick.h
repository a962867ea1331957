// A purchase answered by the button itself: on each click the button swells by a tenth
// and settles back within a fifth of a second (its rectangle grows about its middle).
#pragma once
// Private to game: only its own files include this header.

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"

namespace game {

class PulseOnClick : public engine::Behaviour<PulseOnClick> {
public:
    static constexpr float kSeconds = 0.2f;

    void Awake() override;
    void Update() override;

private:
    engine::Vec2 m_size;
    float m_time = kSeconds; // at rest
};

} // namespace game
