#include "engine/loop/Engine.h"

#include "engine/audio/Audio.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/loop/Scheduler.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DrawList.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/store/PreferencesStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiRenderer.h"

namespace engine {

namespace {
Engine*& CurrentEngine() {
    static Engine* current = nullptr;
    return current;
}
} // namespace

Engine::Engine()
    : m_previous(CurrentEngine()), m_scheduler(std::make_unique<Scheduler>()),
      m_tweens(std::make_unique<TweenManager>()), m_previousTweens(CurrentTweenManager()),
      m_physics(std::make_unique<PhysicsWorld>()), m_nav(std::make_unique<NavMesh>()),
      m_input(std::make_unique<Input>()), m_events(std::make_unique<EventSystem>(*this)),
      m_audio(std::make_unique<SilentAudioDevice>()) {
    CurrentEngine() = this;
    CurrentTweenManager() = m_tweens.get();
}

Engine::~Engine() {
    if (CurrentEngine() == this) CurrentEngine() = m_previous;
    if (CurrentTweenManager() == m_tweens.get()) CurrentTweenManager() = m_previousTweens;
}

Engine& Engine::Current() { return *CurrentEngine(); }
Engine* Engine::CurrentOrNull() { return CurrentEngine(); }

void Engine::SetAudioDevice(std::unique_ptr<AudioDevice> device) {
    m_audio = device ? std::move(device) : std::make_unique<SilentAudioDevice>();
}

Scene* Engine::ActiveScene() const {
    Scene* s = Scene::Current();
    return (s && &s->GetEngine() == this && s->Loaded()) ? s : nullptr;
}

void Engine::Tick(float realDelta) {
    m_time.BeginFrame(realDelta);
    m_queue.Drain();
    Scene* scene = ActiveScene();
    if (scene) {
        m_events->Process(*scene, m_input->Queue());
    } else {
        m_input->Queue().clear();
    }
    if (scene) scene->RunStarts();

    m_fixedAccumulator += m_time.DeltaTime();
    int steps = 0;
    while (m_fixedAccumulator >= Time::kFixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        m_fixedAccumulator -= Time::kFixedDeltaTime;
        ++steps;
        m_time.SetInFixedStep(true);
        m_physics->Step();
        DispatchTriggerExits();
        if (scene) scene->RunFixedUpdates();
        m_time.SetInFixedStep(false);
    }
    if (steps == kMaxFixedStepsPerFrame && m_fixedAccumulator > Time::kFixedDeltaTime) m_fixedAccumulator = 0;

    if (scene) scene->RunUpdates();
    m_everyUpdate.Raise(m_time.DeltaTime());
    m_scheduler->Tick(m_time.DeltaTime(), m_time.UnscaledDeltaTime());
    m_tweens->Update(m_time.DeltaTime());
    if (scene) {
        scene->RunLateUpdates();
        scene->FlushDestroys();
    }
    if (m_store && m_store->IsDirty()) m_store->Flush();
    m_scheduler->EndFrame();
}

void Engine::DispatchTriggerExits() {
    // The step is over: handlers may destroy, spawn or move objects, and a collider
    // disabled by an earlier handler hears of no further exit.
    for (const TriggerExit& exit : m_physics->TriggerExits()) {
        Collider* trigger = exit.trigger.Get();
        Collider* other = exit.other.Get();
        if (!trigger || !other || !trigger->IsActiveAndEnabled() || !other->IsActiveAndEnabled()) continue;
        for (GameObject* go : {&trigger->GetGameObject(), &other->GetGameObject()}) {
            Collider& counterpart = go == &trigger->GetGameObject() ? *other : *trigger;
            for (size_t i = 0; i < go->Components().size(); ++i) {
                Component& c = *go->Components()[i];
                if ((c.Steps() & kStepTrigger) && c.IsActiveAndEnabled()) c.OnTriggerExit(counterpart);
            }
        }
    }
}

void Engine::Draw(DrawList& list) {
    list.Clear();
    list.SetScreenSize(static_cast<float>(m_app.screenWidth), static_cast<float>(m_app.screenHeight));
    Scene* scene = ActiveScene();
    if (!scene) return;
    DrawWorld(*scene, list, m_time.TimeSinceStart());
    DrawInterface(*scene, list, m_time.TimeSinceStart());
}

void Engine::NotifyPause(bool paused) {
    if (Scene* s = ActiveScene()) s->NotifyPause(paused);
    m_pauseEvents.Raise(paused);
    if (m_store && m_store->IsDirty()) m_store->Flush();
}

void Engine::NotifyFocus(bool focused) {
    if (Scene* s = ActiveScene()) s->NotifyFocus(focused);
    m_focusEvents.Raise(focused);
}

void Engine::NotifyQuit() {
    if (Scene* s = ActiveScene()) s->NotifyQuit();
    m_quitEvents.Raise();
    if (m_store && m_store->IsDirty()) m_store->Flush();
}

} // namespace engine
