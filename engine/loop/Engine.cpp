/*
 * Runs the game frame by frame: Tick reads the clock and gives input, physics, components, timers
 * and tweens their turn in a fixed order, and Draw fills a draw list from the same active scene.
 * Both enter the scene's context first, so code that asks for the current engine gets that
 * session's. Engines also register in a per-thread list, the fallback when the context names none.
 * App notifications reach the scene before the engine's own streams.
 */
#include "engine/loop/Engine.h"

#include "engine/audio/Audio.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/loop/Scheduler.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/DrawList.h"
#include "engine/render/WorldRenderer.h"
#include "engine/scene/Context.h"
#include "engine/scene/Scene.h"
#include "engine/store/PreferencesStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiRenderer.h"

#include <optional>

namespace engine {

namespace {
// Engines alive on this thread, in creation order: the fallback when no session is current.
thread_local std::vector<Engine*> t_engines;
} // namespace

Engine::Engine()
    : m_scheduler(std::make_unique<Scheduler>()), m_tweens(std::make_unique<TweenManager>()),
      m_physics(std::make_unique<PhysicsWorld>()), m_nav(std::make_unique<NavMesh>()),
      m_input(std::make_unique<Input>()), m_events(std::make_unique<EventSystem>(*this)),
      m_audio(std::make_unique<SilentAudioDevice>()) {
    t_engines.push_back(this);
}

// Erased by value, so engines may be destroyed in any order and the fallback moves to the newest
// one left.
Engine::~Engine() { std::erase(t_engines, this); }

// Needs an engine in the context or alive on this thread; CurrentOrNull is for callers that may
// have neither.
Engine& Engine::Current() { return *CurrentOrNull(); }

Engine* Engine::CurrentOrNull() {
    if (Engine* e = Context::Current().GetEngine()) return e;
    return t_engines.empty() ? nullptr : t_engines.back();
}

void Engine::SetAudioDevice(std::unique_ptr<AudioDevice> device) {
    // A null device becomes a silent one, so Audio() has an object to return.
    m_audio = device ? std::move(device) : std::make_unique<SilentAudioDevice>();
}

// Null when there is no scene or the last one in the list is not loaded; callers must cope with
// both.
Scene* Engine::ActiveScene() const {
    Scene* s = m_scenes.empty() ? nullptr : m_scenes.back();
    return s && s->Loaded() ? s : nullptr;
}

void Engine::Tick(float realDelta) {
    m_time.BeginFrame(realDelta);
    Scene* scene = ActiveScene();
    // Everything of this frame runs in its scene's session, whichever was made last.
    std::optional<Context::Use> use;
    // Held until Tick returns, so queued work, timers, tweens and the store flush run in this
    // context too.
    if (scene) use.emplace(scene->GetContext());
    if (scene) scene->BeginFrame();
    m_queue.Drain();
    if (scene) {
        m_events->Process(*scene, m_input->Queue());
    } else {
        // Input that arrives without a scene is dropped, or a scene loaded later would receive old
        // presses.
        m_input->Queue().clear();
    }
    if (scene) scene->RunStarts();

    // Time left over from whole steps carries to the next frame: with 0.02 s steps, 0.05 s runs
    // two and keeps 0.01 s.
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
    // Twenty steps cover 0.4 s. If 1 s had piled up, the remaining 0.6 s is dropped, so later
    // frames are not spent catching up.
    if (steps == kMaxFixedStepsPerFrame && m_fixedAccumulator > Time::kFixedDeltaTime) m_fixedAccumulator = 0;

    if (scene) scene->RunUpdates();
    m_everyUpdate.Raise(m_time.DeltaTime());
    m_scheduler->Tick(m_time.DeltaTime(), m_time.UnscaledDeltaTime());
    m_tweens->Update(m_time.DeltaTime());
    if (scene) {
        scene->RunLateUpdates();
        scene->FlushDestroys();
    }
    // After a failed save the store waits for the next save point: no retry every frame.
    if (m_store && m_store->FlushDue()) m_store->Flush();
    m_scheduler->EndFrame();
}

void Engine::DispatchTriggerExits() {
    // The step is over: handlers may destroy, spawn or move objects, and a collider
    // disabled by an earlier handler hears of no further exit.
    for (const TriggerExit& exit : m_physics->TriggerExits()) {
        Collider* trigger = exit.trigger.Get();
        Collider* other = exit.other.Get();
        if (!trigger || !other || !trigger->IsActiveAndEnabled() || !other->IsActiveAndEnabled()) continue;
        // Both objects are told, each receiving the other's collider.
        for (GameObject* go : {&trigger->GetGameObject(), &other->GetGameObject()}) {
            Collider& counterpart = go == &trigger->GetGameObject() ? *other : *trigger;
            // The size is read again on each pass, because a handler may change the component list
            // while it is being walked.
            for (size_t i = 0; i < go->Components().size(); ++i) {
                Component& c = *go->Components()[i];
                if ((c.Steps() & kStepTrigger) && c.IsActiveAndEnabled()) c.OnTriggerExit(counterpart);
            }
        }
    }
}

void Engine::Draw(DrawList& list) {
    // Cleared before the scene check, so that without a scene the list is empty and does not
    // repeat the last frame.
    list.Clear();
    list.SetScreenSize(static_cast<float>(m_app.screenWidth), static_cast<float>(m_app.screenHeight));
    Scene* scene = ActiveScene();
    if (!scene) return;
    Context::Use use(scene->GetContext());
    DrawWorld(*scene, list, m_time.TimeSinceStart());
    DrawInterface(*scene, list, m_time.TimeSinceStart());
}

void Engine::NotifyPause(bool paused) {
    Scene* s = ActiveScene();
    std::optional<Context::Use> use;
    if (s) use.emplace(s->GetContext());
    if (s) s->NotifyPause(paused);
    m_pauseEvents.Raise(paused);
    // Flushed after the scene and the listeners, so what they store on pause is saved as well. It
    // goes by IsDirty, not by FlushDue as Tick does, since the app may not get another frame soon.
    if (m_store && m_store->IsDirty()) m_store->Flush();
}

// A change of focus writes nothing to the store; a frame's end, a pause or a quit does that.
void Engine::NotifyFocus(bool focused) {
    Scene* s = ActiveScene();
    std::optional<Context::Use> use;
    if (s) use.emplace(s->GetContext());
    if (s) s->NotifyFocus(focused);
    m_focusEvents.Raise(focused);
}

void Engine::NotifyQuit() {
    Scene* s = ActiveScene();
    std::optional<Context::Use> use;
    if (s) use.emplace(s->GetContext());
    if (s) s->NotifyQuit();
    m_quitEvents.Raise();
    // Last again, so that values stored by quit handlers are included.
    if (m_store && m_store->IsDirty()) m_store->Flush();
}

// The engine has no stream for this one: only the scene is told before the store is written.
void Engine::NotifyMayEnd() {
    if (Scene* s = ActiveScene()) s->NotifyMayEnd();
    if (m_store && m_store->IsDirty()) m_store->Flush();
}

} // namespace engine
