// Tweens and sequences: a sequence with an inserted fade, a relative move and an
// appended callback played, restarted and rewound; start values captured once.
#include "SceneFixture.h"

#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

using namespace enginetest;
using engine::Vec3;

namespace {

constexpr float kQuarter = 0.25f; // exact in binary: positions compare exactly

// Starts opaque, so the fade from 1 to 0 over 0.75 s takes a third off alpha in each
// quarter-second frame.
struct Target {
    float alpha = 1;
    Vec3 position;
};

class SequenceTest : public SceneTest {
protected:
    SequenceTest() {
        auto fade = std::make_unique<engine::FloatTween>([this] { return target.alpha; },
                                                         [this](float a) { target.alpha = a; }, 0.0f, 0.75f);
        auto move = std::make_unique<engine::RelativeMoveTween>(
            [this] { return target.position; }, [this](Vec3 p) { target.position = p; }, Vec3{0, 0, 2}, 0.5f);
        // 0.25 - 1.0 fade out, 1.0 - 1.5 move 2 along z, then the callback.
        sequence.Insert(kQuarter, std::move(fade)).Append(std::move(move)).AppendCallback([this] {
            ++callbacks;
        });
        // The fixture keeps the sequence and only registers it, so it can be restarted and rewound
        // after it completes. Nothing plays until a test calls Restart().
        engine.Tweens().Register(sequence);
        scene.Load();
    }
    void Frames(int n) { Step(n, kQuarter); }

    Target target;
    int callbacks = 0;
    // Declared last, so it is destroyed first, before the target and the counter its callbacks
    // write to and before the engine it is registered with.
    engine::Sequence sequence;
};

} // namespace

TEST_F(SequenceTest, PlaysItsTimeline) {
    EXPECT_EQ(sequence.Duration(), 1.5f);
    sequence.Restart();
    // One row per frame, at 0.25 s, 0.5 s and so on. At 0.5 s a third of the fade is done, leaving
    // 2/3; at 1.25 s the move is halfway, so z is 1; at 1.5 s it ends and the callback fires. The
    // last row shows that nothing runs on.
    const struct {
        float alpha;
        float z;
        int callbacks;
    } expected[] = {{1, 0, 0}, {2.0f / 3, 0, 0}, {1.0f / 3, 0, 0}, {0, 0, 0},
                    {0, 1, 0}, {0, 2, 1},        {0, 2, 1}};
    for (const auto& e : expected) {
        Frames(1);
        // Thirds have no exact binary form, so alpha is compared within a tolerance, while z takes
        // whole values.
        EXPECT_NEAR(target.alpha, e.alpha, 1e-6f);
        EXPECT_EQ(target.position.z, e.z);
        EXPECT_EQ(callbacks, e.callbacks);
    }
    EXPECT_FALSE(sequence.IsPlaying());
    EXPECT_TRUE(sequence.IsComplete());
}

TEST_F(SequenceTest, RestartReturnsToTheCapturedStartAndKeepsOtherMovesOfTheTarget) {
    sequence.Restart();
    Frames(6);
    ASSERT_EQ(callbacks, 1);
    // Someone else changes the target meanwhile.
    target.alpha = 0.3f;
    // Changes an axis the move does not touch. On restart (10, 0, 2) less the move's own (0, 0, 2)
    // must give (10, 0, 0).
    target.position.x = 10;

    sequence.Restart();
    EXPECT_EQ(target.alpha, 1.0f) << "the fade's start was captured when it first played";
    EXPECT_EQ(target.position, (Vec3{10, 0, 0})) << "a relative move takes back only its own offset";
    Frames(6);
    EXPECT_EQ(target.alpha, 0.0f);
    EXPECT_EQ(target.position, (Vec3{10, 0, 2}));
    EXPECT_EQ(callbacks, 2);

    // Restarting halfway: the callback has not fired and fires once at the end.
    sequence.Restart();
    // Five frames reach 1.25 s, short of the callback at 1.5 s, with z at 1. The restart must take
    // that back, or z would end at 3; the two frames beyond the needed six show that the callback
    // does not repeat.
    Frames(5);
    sequence.Restart();
    Frames(8);
    EXPECT_EQ(callbacks, 3);
    EXPECT_EQ(target.position, (Vec3{10, 0, 2}));
}

TEST_F(SequenceTest, RewindAppliesTheStartStateAndPauses) {
    sequence.Restart();
    Frames(5); // 1.25 s: faded out, halfway through the move
    ASSERT_EQ(target.position.z, 1);

    sequence.Rewind();
    EXPECT_EQ(target.alpha, 1.0f);
    EXPECT_EQ(target.position.z, 0);
    EXPECT_FALSE(sequence.IsPlaying());
    Frames(3);
    EXPECT_EQ(target.alpha, 1.0f);
    EXPECT_EQ(target.position.z, 0);
    EXPECT_EQ(callbacks, 0);

    // Plays on from time zero, so the full six frames are needed again, and z ends at 2 with
    // nothing left over from the first run.
    sequence.Play();
    Frames(6);
    EXPECT_EQ(target.alpha, 0.0f);
    EXPECT_EQ(target.position.z, 2);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SceneTest, AFireAndForgetTweenIsFreedWhenCompleteAndStopsWithItsLinkedObject) {
    engine::GameObject& label = scene.CreateObject("label");
    scene.Load();
    float done = 0, linked = 0;
    engine.Tweens().Play(
        std::make_unique<engine::FloatTween>([&] { return done; }, [&](float v) { done = v; }, 1.0f, 0.5f));
    auto* mover = new engine::FloatTween([&] { return linked; }, [&](float v) { linked = v; }, 1.0f, 1.0f);
    // The link is set before the tween is handed over, since from then on the manager owns it and
    // frees it when it ends.
    mover->SetLink(label);
    engine.Tweens().Play(std::unique_ptr<engine::Tween>(mover));
    EXPECT_EQ(engine.Tweens().ActiveCount(), 2u);
    Step(2, kQuarter);
    EXPECT_EQ(done, 1.0f);
    EXPECT_EQ(linked, 0.5f);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 1u);

    scene.DestroyImmediate(label);
    // Enough time to bring a live tween to 1, so the value staying at 0.5 shows that it stopped.
    Step(4, kQuarter);
    EXPECT_EQ(linked, 0.5f) << "a tween linked to a removed object stops";
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0u);
}

TEST(Ease, CurvesStartAtZeroEndAtOneAndBendAsNamed) {
    struct Case {
        engine::Ease ease;
        float half;
    };
    // Halfway, OutQuad gives 1 - 0.5² = 0.75, OutCubic 1 - 0.5³ = 0.875 and InOutQuad 2 · 0.5² =
    // 0.5. All are exact in binary, so they can be compared for equality.
    const Case cases[] = {{engine::Ease::Linear, 0.5f},
                          {engine::Ease::OutQuad, 0.75f},
                          {engine::Ease::OutCubic, 0.875f},
                          {engine::Ease::InOutQuad, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_EQ(engine::Evaluate(c.ease, 0), 0.0f);
        EXPECT_EQ(engine::Evaluate(c.ease, 1), 1.0f);
        EXPECT_EQ(engine::Evaluate(c.ease, 0.5f), c.half);
    }
}
