// One-shot, repeating and next-frame calls and routines: when they run (time counts
// from the frame after the call, whichever phase made it), scaled against real time,
// and how they end with their owner.
#include "SceneFixture.h"

#include "engine/loop/Routine.h"
#include "engine/loop/Scheduler.h"
#include "engine/reactive/SubscriptionBag.h"
#include "engine/tween/TweenManager.h"

#include <functional>

using namespace enginetest;
using engine::Routine;
using engine::SubscriptionBag;
using engine::TimeKind;
using Frames = std::vector<uint64_t>;

namespace {

constexpr float kQuarter = 0.25f; // exact in binary: totals compare exactly

// Calls hooks from its per-frame steps.
class Hook : public engine::Behaviour<Hook> {
public:
    // Either hook may stay empty; the steps test it first, because calling an empty std::function
    // throws.
    std::function<void()> update, late;
    void Update() override {
        if (update) update();
    }
    void LateUpdate() override {
        if (late) late();
    }
};

// The coroutine keeps references to the engine and to out across its wait, so both must outlive
// the routine; seconds is copied into its frame.
Routine RecordAfter(engine::Engine& engine, float seconds, Frames& out) {
    co_await engine::WaitSeconds{seconds};
    out.push_back(engine.GetTime().FrameCount());
}

// Leaves four marks: the first while Start() runs it, the others each time a wait ends. The frame
// lambda is a local of the coroutine, so it survives the suspensions.
Routine Timeline(engine::Engine& engine, Frames& out) {
    auto frame = [&engine] { return engine.GetTime().FrameCount(); };
    out.push_back(frame());
    co_await engine::WaitRealSeconds{1};
    out.push_back(frame());
    co_await engine::WaitSeconds{1};
    out.push_back(frame());
    co_await engine::NextFrame{};
    out.push_back(frame());
}

// Has no end of its own: it stops only when its handle is disposed or its owner ends it. The count
// goes up before the wait, so it reads 1 as soon as the routine is started.
Routine EveryFrame(int& count) {
    for (;;) {
        ++count;
        co_await engine::NextFrame{};
    }
}

class SchedulerTest : public SceneTest {
protected:
    uint64_t Frame() { return engine.GetTime().FrameCount(); }
    engine::Scheduler& Sched() { return engine.GetScheduler(); }
    // Holds the handles of work that a test does not cancel itself. As a member of the derived
    // fixture it is destroyed before the scene and the engine of SceneTest, so the handles go
    // while the scheduler still exists.
    SubscriptionBag subs;
};

} // namespace

// Work scheduled in frame F counts time from frame F + 1, whichever phase of F
// scheduled it. Code that runs between two frames (the host's, or a test's) belongs
// to the frame that follows, as the main-thread queue does.
TEST(SchedulerTiming, CountsFromTheFrameAfterTheCallWhicheverPhaseMadeIt) {
    // Each case gets an engine of its own, so frames count from the start, and the same four
    // expectations must hold for every way of reaching schedule().
    struct Case {
        const char* name;
        // Arranges for schedule() to run in frame 3; between is called after frame 2.
        std::function<void(engine::Engine&, Hook&, std::function<void()> schedule,
                           std::function<void()>& between)>
            arrange;
    };
    const auto frame = [](engine::Engine& e) { return e.GetTime().FrameCount(); };
    const Case cases[] = {
        {"Update",
         [frame](engine::Engine& e, Hook& h, std::function<void()> schedule, std::function<void()>&) {
             // The hook outlives this call of arrange, so it keeps copies of frame and schedule.
             // The test on the frame number makes it schedule once, not in every update.
             h.update = [&e, frame, schedule] {
                 if (frame(e) == 3) schedule();
             };
         }},
        {"LateUpdate",
         [frame](engine::Engine& e, Hook& h, std::function<void()> schedule, std::function<void()>&) {
             h.late = [&e, frame, schedule] {
                 if (frame(e) == 3) schedule();
             };
         }},
        {"a timer's callback",
         [frame](engine::Engine& e, Hook& h, std::function<void()> schedule, std::function<void()>&) {
             // Booked during frame 2, so the timer's callback itself runs in frame 3. The handle
             // is a temporary; releasing it lets the call stay booked after the handle is gone.
             h.update = [&e, frame, schedule] {
                 if (frame(e) == 2) e.GetScheduler().NextFrame(schedule).Release();
             };
         }},
        {"a tween's callback",
         [](engine::Engine& e, Hook&, std::function<void()> schedule, std::function<void()>&) {
             auto seq = std::make_unique<engine::Sequence>();
             // The sequence is played before the first tick, and three frames of 0.25 s bring it
             // to 0.75 s in frame 3.
             seq->InsertCallback(3 * kQuarter, schedule);
             e.Tweens().Play(std::move(seq));
         }},
        {"the main-thread queue",
         [](engine::Engine& e, Hook&, std::function<void()> schedule, std::function<void()>& between) {
             // Posted after frame 2 has ended; the queue runs it inside frame 3, so the recorded
             // frame is 3 and not 2.
             between = [&e, schedule] { e.Queue().Post(schedule); };
         }},
        {"between frames", [](engine::Engine&, Hook&, std::function<void()> schedule,
                              std::function<void()>& between) { between = schedule; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine::Scene scene(engine);
        Hook& hook = scene.CreateObject("hook").AddComponent<Hook>();
        scene.Load();
        SubscriptionBag subs;
        Frames next, after, every, routine, scheduledIn;
        // Captures the locals of this pass by reference, and the hook, tween or queue holds a copy
        // of it. That works because no tick runs once the pass is over.
        auto schedule = [&] {
            scheduledIn.push_back(engine.GetTime().FrameCount());
            engine::Scheduler& s = engine.GetScheduler();
            subs += s.NextFrame([&] { next.push_back(engine.GetTime().FrameCount()); });
            subs += s.After(2 * kQuarter, [&] { after.push_back(engine.GetTime().FrameCount()); });
            subs += s.Every(2 * kQuarter, [&] { every.push_back(engine.GetTime().FrameCount()); });
            subs += s.Start(RecordAfter(engine, 2 * kQuarter, routine));
        };
        std::function<void()> between;
        c.arrange(engine, hook, schedule, between);
        for (uint64_t f = 1; f <= 10; ++f) {
            engine.Tick(kQuarter);
            if (f == 2 && between) between();
        }
        // The frame count moves on only within Tick, so a direct call after frame 2 still reads 2,
        // although its work belongs to frame 3 like that of the other cases.
        const uint64_t calledIn =
            std::string_view(c.name) == "between frames" ? 2 : 3; // 2: just after frame 2
        EXPECT_EQ(scheduledIn, Frames{calledIn});
        // Time counts from frame 4. Frames 4 and 5 bring 0.25 s each, so the half second is full
        // in frame 5, for the timer and the routine alike; the repeat follows every two frames,
        // and its next call, in frame 11, lies beyond the loop.
        EXPECT_EQ(next, Frames{4});
        EXPECT_EQ(after, Frames{5});
        EXPECT_EQ(every, (Frames{5, 7, 9}));
        EXPECT_EQ(routine, Frames{5});
    }
}

TEST_F(SchedulerTest, WorkDueInTheSameFrameRunsInTheOrderItWasScheduled) {
    scene.Load();
    std::vector<std::string> order;
    // Called before frame 1, so all four belong to it and count from frame 2, where a quarter
    // second and a next-frame call fall due together. Two steps therefore run each of them exactly
    // once.
    subs += Sched().After(kQuarter, [&] { order.push_back("after"); });
    subs += Sched().NextFrame([&] { order.push_back("next-1"); });
    subs += Sched().Every(kQuarter, [&] { order.push_back("every"); });
    subs += Sched().NextFrame([&] { order.push_back("next-2"); });
    Step(2, kQuarter);
    EXPECT_EQ(order, (std::vector<std::string>{"after", "next-1", "every", "next-2"}));
}

TEST_F(SchedulerTest, ScaledTimersFollowTheTimeScaleAndRealTimersDoNot) {
    struct Case {
        TimeKind kind;
        float scale;
        uint64_t fires; // frames after the call, 0 for never within 12 frames
    };
    // Half a second, counted from the second frame after the call (made between frames).
    const Case cases[] = {
        {TimeKind::Scaled, 1, 3}, {TimeKind::Scaled, 0.5f, 5}, {TimeKind::Scaled, 0, 0},
        {TimeKind::Real, 1, 3},   {TimeKind::Real, 0.5f, 3},   {TimeKind::Real, 0, 3},
    };
    scene.Load();
    Step(1, kQuarter);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.kind == TimeKind::Real ? "real" : "scaled") << " at " << c.scale);
        // The cases share one engine, whose frame count keeps growing, so each measures its frames
        // from its own start.
        engine.GetTime().SetTimeScale(c.scale);
        const uint64_t start = Frame();
        uint64_t fired = 0;
        // At half speed a frame brings only 0.125 s, so half a second needs four frames, the
        // second to the fifth after the call. At scale 0 scaled time stands still, while a real
        // timer still takes two frames and fires in the third.
        subs += Sched().After(
            2 * kQuarter, [&] { fired = Frame() - start; }, c.kind);
        for (int i = 0; i < 12; ++i)
            Step(1, kQuarter);
        EXPECT_EQ(fired, c.fires);
        // The timer at scale 0 is still waiting here. Left alive, it would fire under a later
        // case's scale and write to a variable of a pass that has ended.
        subs.Dispose();
    }
}

TEST_F(SchedulerTest, EveryStartsAfterItsFirstDelayAndStopsWhenDisposedFromItsOwnCall) {
    scene.Load();
    Frames calls;
    // Declared before it is assigned, so that the callback can capture it and dispose it.
    engine::Subscription repeat;
    repeat = Sched().Every(
        2 * kQuarter,
        [&] {
            calls.push_back(Frame());
            if (calls.size() == 3) repeat.Dispose();
        },
        TimeKind::Scaled, kQuarter);
    // Counting starts in frame 2, where the first delay of 0.25 s is already full; the interval of
    // 0.5 s then gives frames 4 and 6. Twelve frames leave room for calls in 8, 10 and 12, which
    // must not come.
    Step(12, kQuarter);
    EXPECT_EQ(calls, (Frames{2, 4, 6}));
    EXPECT_FALSE(repeat.Active());
    EXPECT_EQ(Sched().PendingCount(), 0u);
}

TEST_F(SchedulerTest, DisposingAHandleCancelsItsWork) {
    scene.Load();
    int calls = 0;
    engine::Subscription once = Sched().After(kQuarter, [&] { ++calls; });
    engine::Subscription next = Sched().NextFrame([&] { ++calls; });
    int routineSteps = 0;
    engine::Subscription routine = Sched().Start(EveryFrame(routineSteps));
    EXPECT_EQ(routineSteps, 1) << "a routine runs up to its first wait at once";
    once.Dispose();
    next.Dispose();
    routine.Dispose();
    // Four frames are well past the time when each of the three would have run again.
    Step(4, kQuarter);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(routineSteps, 1);
    EXPECT_EQ(Sched().PendingCount(), 0u);
}

// --- routines -------------------------------------------------------------------

TEST_F(SchedulerTest, RoutinesWaitScaledOrRealSecondsUnderATimeScale) {
    scene.Load();
    engine.GetTime().SetTimeScale(0.5f);
    Frames marks;
    Step(1, kQuarter);
    // The first mark is made inside Start(). The real second takes four frames of 0.25 s; the
    // scaled one takes eight of 0.125 s, counted from the frame after the one that ended the first
    // wait.
    subs += Sched().Start(Timeline(engine, marks));
    Step(20, kQuarter);
    // Started after frame 1: real second over frames 3-6, scaled second (half speed) over 7-14.
    EXPECT_EQ(marks, (Frames{1, 6, 14, 15}));
}

TEST(RoutineOwner, ARoutineEndsWhenItsOwnersObjectIsDeactivatedOrRemoved) {
    struct Case {
        const char* name;
        std::function<void(engine::Scene&, engine::GameObject&, engine::Component&)> act;
        int steps; // how many times the routine ran in all
    };
    // An undisturbed routine reaches 5: one step at the start and one in each of frames 2 to 5.
    // The act comes after frame 2, so 2 means it ended at once, and 3 that the object lived
    // through frame 3.
    const Case cases[] = {
        {"deactivated", [](engine::Scene&, engine::GameObject& o, engine::Component&) { o.SetActive(false); },
         2},
        {"an ancestor deactivated",
         [](engine::Scene&, engine::GameObject& o, engine::Component&) {
             o.GetTransform().Parent()->GetGameObject().SetActive(false);
         },
         2},
        {"deactivated and shown again before the next frame",
         [](engine::Scene&, engine::GameObject& o, engine::Component&) {
             // The object is active again by the next tick, yet the routine must stay ended:
             // hiding ends it for good rather than pausing it.
             o.SetActive(false);
             o.SetActive(true);
         },
         2},
        {"removed",
         [](engine::Scene& s, engine::GameObject& o, engine::Component&) { s.DestroyImmediate(o); }, 2},
        {"removed at the end of the frame",
         [](engine::Scene& s, engine::GameObject& o, engine::Component&) { s.Destroy(o); }, 3},
        {"only the component disabled",
         [](engine::Scene&, engine::GameObject&, engine::Component& c) { c.SetEnabled(false); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine::Scene scene(engine);
        engine::GameObject& parent = scene.CreateObject("parent");
        engine::GameObject& owner = scene.CreateObject("owner", &parent.GetTransform());
        Hook& hook = owner.AddComponent<Hook>();
        scene.Load();
        // The reference owner dangles once the object is removed; this one then gives null, and
        // the reactivation below is skipped.
        engine::Ref<engine::GameObject> ownerRef = owner;
        int steps = 0;
        engine::Subscription routine = engine.GetScheduler().Start(EveryFrame(steps), &hook);
        engine.Tick(kFrame); // started between frames: first resumed in frame 2
        engine.Tick(kFrame);
        EXPECT_EQ(steps, 2);
        c.act(scene, owner, hook);
        engine.Tick(kFrame);
        engine.Tick(kFrame);
        // Everything that still exists is shown again before the last frame, so a routine that was
        // merely paused would resume and raise the count.
        if (engine::GameObject* o = ownerRef.Get()) o->SetActive(true);
        parent.SetActive(true);
        engine.Tick(kFrame);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(routine.Active(), c.steps == 5);
    }
}

TEST_F(SchedulerTest, ATimerEndsWithTheComponentThatOwnsIt) {
    engine::GameObject& o = scene.CreateObject("owner");
    Hook& owner = o.AddComponent<Hook>();
    scene.Load();
    int calls = 0;
    // Not yet due when the object is removed: by the end of frame 2 only 0.25 s of its 0.5 s has
    // passed, so the single call counted there is the repeating timer's.
    subs += Sched().After(
        2 * kQuarter, [&] { ++calls; }, TimeKind::Scaled, &owner);
    subs += Sched().Every(
        kQuarter, [&] { ++calls; }, TimeKind::Scaled, -1, &owner);
    o.SetActive(false); // timers keep going while their owner is hidden ...
    Step(2, kQuarter);
    EXPECT_EQ(calls, 1);
    // Without this the one-shot would fire in frame 3 and the repeat in every frame. Nothing stays
    // pending, even though subs still holds both handles.
    scene.DestroyImmediate(o); // ... and end when it is removed
    Step(4, kQuarter);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Sched().PendingCount(), 0u);
}
