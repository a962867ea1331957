// The running engine: time, the frame, and the services components call on. One
// Tick(realDelta) drives a frame, in this order, on every back end:
//   drain the main-thread queue → pointer input → first-frame steps →
//   fixed steps (physics step, trigger exits, fixed-step components; 0.02 s of
//   scaled time each, as many as the elapsed time needs) → per-frame components →
//   frame stream → routines and timers → tweens → after-update components →
//   deferred destroys → store flush.
// Draw(list) fills the frame's draw list from the scene and the interface.
// The engine outlives the scene that uses it.
#pragma once

#include "engine/app/AppInfo.h"
#include "engine/app/Random.h"
#include "engine/audio/Audio.h"
#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/loop/MainThreadQueue.h"
#include "engine/loop/Scheduler.h"
#include "engine/loop/Time.h"
#include "engine/nav/NavMesh.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reactive/Event.h"
#include "engine/tween/TweenManager.h"

#include <memory>

namespace engine {

class DrawList;
class PreferencesStore;
class Scene;

class Engine {
public:
    static constexpr int kMaxFixedStepsPerFrame = 20;

    Engine();
    Engine(const Engine&) = delete;
    ~Engine();

    // The engine most recently created and still alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    Time& GetTime() { return m_time; }
    Scheduler& GetScheduler() { return m_scheduler; }
    MainThreadQueue& Queue() { return m_queue; }
    TweenManager& Tweens() { return m_tweens; }
    PhysicsWorld& Physics() { return m_physics; }
    NavMesh& Nav() { return m_nav; }
    Input& GetInput() { return m_input; }
    EventSystem& Events() { return m_events; }
    Random& GetRandom() { return m_random; }
    AppInfo& App() { return m_app; }
    AudioDevice& Audio() { return *m_audio; }
    void SetAudioDevice(std::unique_ptr<AudioDevice> device);
    AudioMix& Mix() { return m_mix; }
    // The preferences store (owned by the host); flushed at the end of a frame that changed it.
    PreferencesStore* Store() { return m_store; }
    void SetStore(PreferencesStore* store) { m_store = store; }

    // Streams: raised every frame after the per-frame components (with the scaled delta),
    // and with each app notification.
    Event<float>& EveryUpdate() { return m_everyUpdate; }
    Event<bool>& PauseEvents() { return m_pauseEvents; }
    Event<bool>& FocusEvents() { return m_focusEvents; }
    Event<>& QuitEvents() { return m_quitEvents; }

    void Tick(float realDelta);
    void Draw(DrawList& list);

    // App notifications from the platform.
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

private:
    Scene* ActiveScene() const;
    Engine* m_previous;
    Time m_time;
    Scheduler m_scheduler;
    MainThreadQueue m_queue;
    TweenManager m_tweens;
    TweenManager* m_previousTweens;
    PhysicsWorld m_physics;
    NavMesh m_nav;
    Input m_input;
    EventSystem m_events;
    Random m_random;
    AppInfo m_app;
    std::unique_ptr<AudioDevice> m_audio;
    AudioMix m_mix;
    PreferencesStore* m_store = nullptr;
    Event<float> m_everyUpdate;
    Event<bool> m_pauseEvents;
    Event<bool> m_focusEvents;
    Event<> m_quitEvents;
    float m_fixedAccumulator = 0;
};

} // namespace engine
