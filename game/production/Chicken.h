// A chicken: walks from its floor's exit to the hatchery, fills there, books the
// trip with its floor and walks back, for as long as the floor exists. A tap can
// boost its walking speed for a while.
#pragma once

#include "engine/loop/Routine.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavAgent.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <cstdint>

namespace game {

class Floor;

class Chicken : public engine::Behaviour<Chicken> {
public:
    enum class State : int32_t { Forward = 0, Backward = 1, Fill = 2 };

    engine::Ref<engine::GameObject> SpeedupPS;
    State CurrentState = State::Forward;
    engine::Ref<game::Floor> Floor;

    // Four times the walking speed for 2 s, unless a boost runs already.
    void Speedup();
    // Moves the chicken with its agent switched off, so the agent starts anew there.
    void SetPosition(engine::Vec3 position);
    void Rotate(engine::Vec3 eulerDegrees);

    float FillProgress() const { return m_fillProgress; }
    bool IsSpeedup() const { return m_isSpeedup; }
    engine::NavAgent& Agent() { return *m_agent; }

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void OnStateChanged();
    engine::Routine StartWalking(float delay);
    // 1 + 0.01 × the floor's current level.
    float BaseSpeed() const;

    engine::Ref<engine::NavAgent> m_agent;
    bool m_isSpeedup = false;
    float m_fillProgress = 0;
};

} // namespace game
