// The frame: fixed physics steps of 0.02 s of scaled time before the per-frame steps,
// the time scale, the clamp on a long frame, and the main-thread queue.
#include "SceneFixture.h"

#include <thread>

using namespace enginetest;
using engine::Time;

namespace {

// Counts steps and keeps what Time said during them.
class Clock : public engine::Behaviour<Clock> {
public:
    // The flags start opposite to what the tests expect and the deltas start at -1, so a step that
    // never ran fails the checks instead of passing by default.
    int fixedSteps = 0, updates = 0;
    float fixedDelta = -1, updateDelta = -1, unscaledDelta = -1;
    bool inFixedStepDuringFixed = false, inFixedStepDuringUpdate = true;

    // DeltaTime is read through the same call here and in Update. Inside a fixed step it gives the
    // fixed delta, in Update the scaled frame delta, so both are kept apart.
    void FixedUpdate() override {
        ++fixedSteps;
        fixedDelta = GetEngine().GetTime().DeltaTime();
        inFixedStepDuringFixed = GetEngine().GetTime().InFixedStep();
    }
    void Update() override {
        ++updates;
        updateDelta = GetEngine().GetTime().DeltaTime();
        unscaledDelta = GetEngine().GetTime().UnscaledDeltaTime();
        inFixedStepDuringUpdate = GetEngine().GetTime().InFixedStep();
    }
};

} // namespace

TEST(FixedStep, RunsAsManyStepsAsTheScaledTimeNeedsWithinABound) {
    struct Case {
        const char* name;
        float delta;
        float scale;
        int frames;
        int fixedSteps;
    };
    const float third = Time::kMaximumDeltaTime;
    // Steps are the summed scaled time divided by 0.02, rounded down. Three frames of 0.01 give
    // 0.03: one step, 0.01 left. Half speed gives 3 × 0.05 = 0.15: seven steps. Double speed gives
    // 60 × 2/30 = 4 s: 200 steps. The stall of 5 s is cut to 1/3 s: 16 steps. The last case asks
    // for about 66 steps in each frame, so the bound decides the count.
    const Case cases[] = {
        {"a second at 60 fps", 1.0f / 60, 1, 60, 50},
        {"a short frame carries over", 0.01f, 1, 3, 1},
        {"one long frame", 0.1f, 1, 1, 5},
        {"half speed", 0.1f, 0.5f, 3, 7},
        {"double speed at 30 fps", 1.0f / 30, 2, 60, 200},
        {"paused", 0.1f, 0, 10, 0},
        {"a stall counts as a third of a second", 5.0f, 1, 1, 16},
        {"a backlog past the bound is dropped", third, 4, 2, 2 * engine::Engine::kMaxFixedStepsPerFrame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, because time left over from one case would add to the steps
        // of the next.
        engine::Engine engine;
        engine::Scene scene(engine);
        Clock& clock = scene.CreateObject("clock").AddComponent<Clock>();
        scene.Load();
        engine.GetTime().SetTimeScale(c.scale);
        for (int i = 0; i < c.frames; ++i)
            engine.Tick(c.delta);
        EXPECT_EQ(clock.fixedSteps, c.fixedSteps);
        // Update runs once per frame whatever the fixed steps do, also when paused or when a frame
        // is too short for a step.
        EXPECT_EQ(clock.updates, c.frames);
    }
}

TEST_F(SceneTest, FixedStepsComeBeforeTheFramesUpdatesAndSeeTheFixedDelta) {
    Probed("p");
    Clock& clock = scene.CreateObject("clock").AddComponent<Clock>();
    scene.Load();
    Step();
    // Drops what loading and the first frame logged, so that the comparisons below hold these
    // frames' lines alone.
    log.Clear();
    Step(1, 0.01f); // carried over to the next frame
    EXPECT_EQ(log.Take(false), (Lines{"p:Update", "p:LateUpdate"}));
    Step(1, 0.055f); // 0.065: three steps, all before the frame's Update
    EXPECT_EQ(log.Take(false),
              (Lines{"p:FixedUpdate", "p:FixedUpdate", "p:FixedUpdate", "p:Update", "p:LateUpdate"}));
    // The frame lasted 0.055 s, yet each fixed step saw the fixed delta; the 0.01 s carried over
    // adds to the steps but not to Update's delta.
    EXPECT_EQ(clock.fixedDelta, Time::kFixedDeltaTime);
    EXPECT_TRUE(clock.inFixedStepDuringFixed);
    EXPECT_FALSE(clock.inFixedStepDuringUpdate);
    EXPECT_EQ(clock.updateDelta, 0.055f);
}

TEST_F(SceneTest, TheTimeScaleScalesTheFrameDeltaAndALongFrameIsClamped) {
    Clock& clock = scene.CreateObject("clock").AddComponent<Clock>();
    scene.Load();
    Time& time = engine.GetTime();

    // A scale of one half and a delta of a quarter are exact in binary, so the products can be
    // compared without a tolerance.
    time.SetTimeScale(0.5f);
    Step(1, 0.25f);
    EXPECT_EQ(clock.updateDelta, 0.125f);
    EXPECT_EQ(clock.unscaledDelta, 0.25f);
    EXPECT_EQ(time.TimeSinceStart(), 0.125);
    EXPECT_EQ(time.UnscaledTimeSinceStart(), 0.25);

    Step(1, 10.0f); // a stall: one third of a second, scaled
    EXPECT_EQ(clock.unscaledDelta, Time::kMaximumDeltaTime);
    // The clamp comes before the scale: 10 s becomes 1/3 s, then half of that. Scaling first would
    // give 5 s, clamped to 1/3 s.
    EXPECT_EQ(clock.updateDelta, Time::kMaximumDeltaTime * 0.5f);
    // The running total adds the clamped delta too, so it grows by 1/3 s and not by 10 s.
    EXPECT_DOUBLE_EQ(time.UnscaledTimeSinceStart(), 0.25 + Time::kMaximumDeltaTime);

    // A negative scale is stored as zero, which pauses scaled time rather than running it
    // backwards.
    time.SetTimeScale(-3);
    EXPECT_EQ(time.TimeScale(), 0.0f);
    Step(1, -1.0f); // a clock that went back counts as no time
    EXPECT_EQ(clock.unscaledDelta, 0.0f);
    // The frame without any time still counts as a frame.
    EXPECT_EQ(time.FrameCount(), 3u);
}

// --- the main-thread queue ----------------------------------------------------

TEST_F(SceneTest, WorkPostedFromOtherThreadsRunsInOrderOnTheMainThreadAtTheNextTick) {
    Probed("p");
    scene.Load();
    Step();
    log.Clear();

    // The test's own thread calls Tick, so it is the main thread that posted work is compared
    // with.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> ran;
    bool allOnMain = true;
    // Posts 500 numbered items. The number is captured by value, since the loop has moved on by
    // the time an item runs; the rest is captured by reference and outlives the tick below.
    auto post = [&](int first) {
        for (int i = first; i < first + 500; ++i)
            engine.Queue().Post([&, i] {
                ran.push_back(i);
                allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
            });
    };
    std::thread a(post, 0), b(post, 1000);
    // Both threads must finish before the next post, so that the logging item is the last one
    // queued and the count after the tick is complete.
    a.join();
    b.join();
    engine.Queue().Post([this] { log.Write("queue", "ran"); });
    EXPECT_TRUE(ran.empty()) << "nothing runs before the next tick";
    EXPECT_FALSE(engine.Queue().Empty());

    Step();
    ASSERT_EQ(ran.size(), 1000u);
    EXPECT_TRUE(allOnMain);
    // Each thread's work in the order it was posted.
    std::vector<int> fromA, fromB;
    // How the two threads interleave is not fixed, so only the order within each is checked.
    // Numbers 0 to 499 came from the first thread, 1000 to 1499 from the second.
    for (int v : ran)
        (v < 1000 ? fromA : fromB).push_back(v);
    EXPECT_TRUE(std::is_sorted(fromA.begin(), fromA.end()));
    EXPECT_TRUE(std::is_sorted(fromB.begin(), fromB.end()));
    EXPECT_EQ(fromA.size(), 500u);
    EXPECT_EQ(log.Take(false), (Lines{"queue:ran", "p:FixedUpdate", "p:Update", "p:LateUpdate"}))
        << "drained at the frame's start";
    EXPECT_TRUE(engine.Queue().Empty());
}

TEST_F(SceneTest, WorkPostedWhileTheQueueDrainsWaitsForTheNextTick) {
    scene.Load();
    int first = 0, second = 0;
    // The inner item is added while the outer one runs. If a drain went on until the queue was
    // empty, work that posts itself again would never let the frame go on.
    engine.Queue().Post([&] {
        ++first;
        engine.Queue().Post([&] { ++second; });
    });
    Step();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    Step();
    // Still one: an item leaves the queue once it has run.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}
