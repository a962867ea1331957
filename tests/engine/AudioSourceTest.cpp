// AudioSource: plays its clip through the engine's device and is playing for the
// clip's length (divided by the pitch) of real time, whatever the time scale.
#include "SceneFixture.h"

#include "engine/audio/AudioSource.h"

using namespace enginetest;

namespace {

constexpr float kEighth = 0.125f; // exact in binary

// 4000 samples at 8000 per second last 0.5 s, which is exactly four ticks of kEighth at normal
// pitch.
engine::AudioClip HalfSecondClip() {
    engine::AudioClip clip;
    clip.name = "cluck";
    clip.sampleRate = 8000;
    clip.samples.assign(4000, 0.0f);
    return clip;
}

} // namespace

TEST(AudioSourcePlaying, LastsForTheClipsDurationInRealTime) {
    struct Case {
        const char* name;
        float pitch;
        float timeScale;
        int playingFrames; // frames of 1/8 s during which it still plays
    };
    // The tick that reaches the end of the clip is not counted: 0.5 s is four ticks, so 3 still
    // play; at double pitch 0.25 s is two ticks, so 1 does.
    const Case cases[] = {
        {"normal", 1, 1, 3},
        {"under a time scale", 1, 0.25f, 3},
        {"paused game", 1, 0, 3},
        {"double pitch", 2, 1, 1},
    };
    const engine::AudioClip clip = HalfSecondClip();
    ASSERT_EQ(clip.Duration(), 0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine::Scene scene(engine);
        auto& source = scene.CreateObject("hen").AddComponent<engine::AudioSource>();
        source.SetClip(&clip);
        source.SetPitch(c.pitch);
        // Without this the first tick would start the clip by itself, and the count below must
        // begin at Play().
        source.SetPlayOnAwake(false);
        scene.Load();
        engine.GetTime().SetTimeScale(c.timeScale);
        engine.Tick(kEighth);
        EXPECT_FALSE(source.IsPlaying());
        source.Play();
        EXPECT_TRUE(source.IsPlaying());
        int frames = 0;
        // The limit of 20 ends the loop for a source that never stops, which then fails the
        // comparison instead of hanging the test.
        while (frames < 20) {
            engine.Tick(kEighth);
            if (!source.IsPlaying()) break;
            ++frames;
        }
        EXPECT_EQ(frames, c.playingFrames);
    }
}

// Play on awake is left at its default here. Load() alone starts nothing; the first Step() does,
// and the device must have been asked exactly once.
TEST_F(SceneTest, APlayOnStartSourcePlaysInItsFirstFrameThroughTheEnginesDevice) {
    const engine::AudioClip clip = HalfSecondClip();
    auto& source = scene.CreateObject("hen").AddComponent<engine::AudioSource>();
    source.SetClip(&clip);
    auto* device = dynamic_cast<engine::SilentAudioDevice*>(&engine.Audio());
    ASSERT_NE(device, nullptr);
    scene.Load();
    EXPECT_FALSE(source.IsPlaying());
    Step();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(device->PlayedCount(), 1);
    EXPECT_EQ(device->LastPlayed(), "cluck");
}
