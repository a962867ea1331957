#include "game/production/Chicken.h"

#include "engine/loop/Engine.h"
#include "engine/loop/Scheduler.h"
#include "game/production/Floor.h"

#include <cmath>

namespace game {

void Chicken::Remap(const engine::CloneMap& map) {
    map(m_agent, SpeedupPS, Floor);
}

void Chicken::Awake() {
    // An agent left to its owner (the template's) walks from this component's step: made
    // just before this one, the scene ran it right before it, nothing in between.
    m_agent = GetComponent<engine::NavAgent>();
    SetStepReads(m_agent.Get());
}

void Chicken::Start() {
    // Chickens set off one by one, whatever the game's time scale.
    const float delay = GetEngine().GetRandom().Range(0.0f, 5.0f);
    Subscriptions() += GetEngine().GetScheduler().Start(StartWalking(delay), this);
}

engine::Routine Chicken::StartWalking(float delay) {
    co_await engine::WaitRealSeconds{delay};
    OnStateChanged();
}

float Chicken::BaseSpeed() const {
    return Floor ? Floor->GetChickenSpeed() : 1.0f;
}

void Chicken::Update() {
    engine::NavAgent* agent = m_agent.Get();
    // The agent's walk first, as the scene ran it just before this step (see Awake).
    if (agent) agent->StepNow();
    game::Floor* floor = Floor.Get();
    if (!floor || !agent) return;
    switch (CurrentState) {
    case State::Forward:
        if (engine::Vec3::Distance(GetTransform().Position(), floor->GetChickenDesination()) <= 1.0f) {
            CurrentState = State::Fill;
            OnStateChanged();
        }
        break;
    case State::Fill:
        if (m_fillProgress < 1.0f) {
            m_fillProgress += GetEngine().GetTime().DeltaTime() * floor->GetFillSpeed();
            agent->SetEnabled(false);
        } else {
            agent->SetEnabled(true);
            CurrentState = State::Backward;
            floor->ChickenDone();
            m_fillProgress = 0;
            OnStateChanged();
        }
        break;
    case State::Backward:
        // Only x: the exit's random z plays no part in arriving.
        if (std::abs(GetTransform().Position().x - floor->ChickenExitX()) <= 1.0f) {
            CurrentState = State::Forward;
            OnStateChanged();
        }
        break;
    }
}

void Chicken::OnStateChanged() {
    game::Floor* floor = Floor.Get();
    engine::NavAgent* agent = m_agent.Get();
    if (!floor || !agent) return;
    engine::Random& random = GetEngine().GetRandom();
    switch (CurrentState) {
    case State::Forward:
        agent->SetDestination(floor->GetChickenDesination());
        agent->SetSpeed(random.Range(-1.0f, 1.0f) + BaseSpeed());
        break;
    case State::Backward:
        agent->SetDestination(floor->ChickenExit());
        agent->SetSpeed(BaseSpeed() + random.Range(0.0f, 1.0f));
        break;
    case State::Fill:
        if (agent->IsOnNavMesh()) {
            agent->SetIsStopped(true);
            GetTransform().Rotate({0, 180, 0});
        }
        return;
    }
    // A walking leg ends any boost.
    m_isSpeedup = false;
    if (SpeedupPS) SpeedupPS->SetActive(false);
    agent->SetIsStopped(false);
}

void Chicken::Speedup() {
    if (m_isSpeedup) return;
    engine::NavAgent* agent = m_agent.Get();
    if (!agent) return;
    agent->SetSpeed(agent->Speed() * 4);
    if (SpeedupPS) SpeedupPS->SetActive(true);
    m_isSpeedup = true;
    // Not cancelled by state changes: it ends whatever boost runs 2 s from now.
    GetEngine()
        .GetScheduler()
        .After(
            2.0f,
            [self = engine::Ref<Chicken>(this)] {
                Chicken* c = self.Get();
                if (!c) return;
                if (engine::NavAgent* a = c->m_agent.Get())
                    a->SetSpeed(c->GetEngine().GetRandom().Range(-1.0f, 1.0f) + c->BaseSpeed());
                if (c->SpeedupPS) c->SpeedupPS->SetActive(false);
                c->m_isSpeedup = false;
            },
            engine::TimeKind::Scaled, this)
        .Release();
}

void Chicken::SetPosition(engine::Vec3 position) {
    if (m_agent) m_agent->SetEnabled(false);
    GetTransform().SetPosition(position);
    if (m_agent) m_agent->SetEnabled(true);
}

void Chicken::Rotate(engine::Vec3 eulerDegrees) {
    if (m_agent) m_agent->SetEnabled(false);
    GetTransform().Rotate(eulerDegrees);
    if (m_agent) m_agent->SetEnabled(true);
}

} // namespace game
