// The running engine: time, the frame, and the servers components call on (physics,
// navigation, input, tweens, audio, the scheduler). The engine owns each server; this
// header only names them, so a server's own header reaches just the files that use it.
// A server never calls a component from inside its step: the engine hands the step's
// events (trigger exits) to components after it. One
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
#include "engine/app/Clipboard.h"
#include "engine/audio/AudioMix.h"
#include "engine/app/Random.h"
#include "engine/loop/MainThreadQueue.h"
#include "engine/loop/Time.h"
#include "engine/reactive/Event.h"

#include <memory>
#include <vector>

namespace engine {

class AudioDevice;
class DrawList;
class EventSystem;
class Input;
class NavMesh;
class PhysicsWorld;
class PreferencesStore;
class Scene;
class Scheduler;
class TweenManager;

class Engine {
public:
    static constexpr int kMaxFixedStepsPerFrame = 20;

    Engine();
    Engine(const Engine&) = delete;
    ~Engine();

    // The engine of the current session context (see Context), else the engine most
    // recently created on this thread and still alive.
    static Engine& Current();
    static Engine* CurrentOrNull();

    Time& GetTime() { return m_time; }
    Scheduler& GetScheduler() { return *m_scheduler; }
    MainThreadQueue& Queue() { return m_queue; }
    TweenManager& Tweens() { return *m_tweens; }
    PhysicsWorld& Physics() { return *m_physics; }
    NavMesh& Nav() { return *m_nav; }
    Input& GetInput() { return *m_input; }
    EventSystem& Events() { return *m_events; }
    Random& GetRandom() { return m_random; }
    AppInfo& App() { return m_app; }
    AudioDevice& Audio() { return *m_audio; }
    void SetAudioDevice(std::unique_ptr<AudioDevice> device);
    AudioMix& Mix() { return m_mix; }
    // The preferences store (owned by the host); flushed at the end of a frame that changed it.
    PreferencesStore* Store() { return m_store; }
    void SetStore(PreferencesStore* store) { m_store = store; }
    // The platform's clipboard (owned by the host), else one in memory.
    Clipboard& GetClipboard() { return m_clipboard ? *m_clipboard : m_memoryClipboard; }
    void SetClipboard(Clipboard* clipboard) { m_clipboard = clipboard; }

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
    // The app may be ended without another notification (a browser page hidden or
    // unloaded); components keep what must survive and the store is written at once.
    void NotifyMayEnd();

private:
    friend class Scene;
    // The scene this engine runs: the latest loaded one of those made on it.
    Scene* ActiveScene() const;
    void DispatchTriggerExits();
    std::vector<Scene*> m_scenes;
    Time m_time;
    std::unique_ptr<Scheduler> m_scheduler;
    MainThreadQueue m_queue;
    std::unique_ptr<TweenManager> m_tweens;
    std::unique_ptr<PhysicsWorld> m_physics;
    std::unique_ptr<NavMesh> m_nav;
    std::unique_ptr<Input> m_input;
    std::unique_ptr<EventSystem> m_events;
    Random m_random;
    AppInfo m_app;
    std::unique_ptr<AudioDevice> m_audio;
    AudioMix m_mix;
    PreferencesStore* m_store = nullptr;
    Clipboard* m_clipboard = nullptr;
    MemoryClipboard m_memoryClipboard;
    Event<float> m_everyUpdate;
    Event<bool> m_pauseEvents;
    Event<bool> m_focusEvents;
    Event<> m_quitEvents;
    float m_fixedAccumulator = 0;
};

} // namespace engine
