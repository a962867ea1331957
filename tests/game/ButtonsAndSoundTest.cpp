// World sprite buttons, hold-to-repeat, click sounds, image clicks, the pooled sound
// player and the music, each in a small scene; the synthesised sounds themselves.
#include "ProductionWorld.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/render/Camera.h"
#include "game/art/Sounds.h"
#include "game/ui/AutoClickOnHold.h"
#include "game/ui/GlobalSoundManager.h"
#include "game/ui/MusicPlayer.h"
#include "game/ui/OnImageClick.h"
#include "game/ui/PlaySoundOnClick.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using prodtest::World;

// Exercises the click controls and the sound players by building a small World per case, attaching
// components and calling Start() before sending input. Pointer input mostly goes straight to the
// components' handlers; one sprite button case sends taps and drags through the platform, so that
// camera and collider take part. Clicks are counted by subscribed lambdas and sounds by the silent
// device's running total, so a later expectation includes what was played earlier in the same
// case. The last test needs no World: it reads the samples of the synthesised clips directly.
const engine::Color kNormal{1, 0, 0, 1};
const engine::Color kPressed{0, 0, 1, 1};
const engine::Color kDisabled{0.5f, 0.5f, 0.5f, 1};
const engine::VectorSprite kSquare{{-1, -1, 2, 2}, nullptr};

// The samples are value-initialised to zero, so the clip is silence of the right length. The
// sample count is seconds × sampleRate with the fraction cut off.
engine::AudioClip Clip(const char* name, float seconds) {
    engine::AudioClip clip;
    clip.name = name;
    clip.samples.resize(static_cast<size_t>(seconds * static_cast<float>(clip.sampleRate)));
    return clip;
}

// The cast is unchecked, so it holds only while the engine under test runs on a SilentAudioDevice.
// The count is a total for the World and is not reset between expectations.
int SoundsPlayed(World& world) {
    return static_cast<engine::SilentAudioDevice&>(world.GetEngine().Audio()).PlayedCount();
}

// --- SpriteButton -----------------------------------------------------------------

class SpriteButtonTest : public ::testing::Test {
public: // the cases' actions reach the button
    SpriteButtonTest() {
        // The camera sits 10 above the origin and is pitched by 90 degrees to look straight down,
        // so the middle of the screen shows the button at the origin.
        engine::GameObject& cam = world.Object("Camera", nullptr, {0, 10, 0});
        cam.SetTag("MainCamera");
        cam.GetTransform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
        cam.AddComponent<engine::Camera>();
        engine::GameObject& go = world.Object("Button");
        sprite = &go.AddComponent<engine::SpriteRenderer>();
        sprite->SetSprite(&kSquare);
        // The collider covers the same 2 × 2 area as the square; the platform taps need it, while
        // the direct handler calls do not.
        go.AddComponent<engine::BoxCollider>().SetSize({2, 0.2f, 2});
        button = &go.AddComponent<game::SpriteButton>();
        // The disabled colour is left alone, so kDisabled in the expectations has to match the
        // button's own default.
        button->NormalColor = kNormal;
        button->PressedColor = kPressed;
        sub = button->onClick.Subscribe([this] { ++clicks; });
    }
    // Down() and Up() skip the hit test and call the handlers, which lets a case change the button
    // between press and release.
    void Down() { button->OnPointerDown(engine::PointerEventData{}); }
    void Up() { button->OnPointerUp(engine::PointerEventData{}); }

    World world;
    engine::SpriteRenderer* sprite = nullptr;
    game::SpriteButton* button = nullptr;
    engine::Subscription sub;
    int clicks = 0;
};

TEST_F(SpriteButtonTest, PressReleaseAndInteractableRules) {
    world.Start();
    EXPECT_EQ(sprite->GetColor(), kDisabled) << "not interactable on construction";
    // A click needs a press that was accepted and was not interrupted. Disabling during the press
    // gives 0 clicks, and enabling again before the release brings back the normal tint but not
    // the click.
    const struct {
        const char* name;
        bool interactable;
        std::function<void(SpriteButtonTest&)> during; // between press and release
        engine::Color pressedTint, afterTint;
        int clicks;
    } cases[] = {
        {"disabled", false, nullptr, kDisabled, kDisabled, 0},
        {"normal", true, nullptr, kPressed, kNormal, 1},
        {"disabled during the press", true,
         [](SpriteButtonTest& t) { t.button->Interactable.SetValue(false); }, kPressed, kDisabled, 0},
        {"disabled and enabled again", true,
         [](SpriteButtonTest& t) {
             // Both changes happen without a frame between them, so the press has to be dropped by
             // the change itself and not by a later update.
             t.button->Interactable.SetValue(false);
             t.button->Interactable.SetValue(true);
         },
         kPressed, kNormal, 0},
    };
    for (const auto& c : cases) {
        clicks = 0;
        // Setting the opposite value first makes the second call a real change whatever state the
        // case before left, so the tint is checked after a transition.
        button->Interactable.SetValue(!c.interactable);
        button->Interactable.SetValue(c.interactable);
        EXPECT_EQ(sprite->GetColor(), c.interactable ? kNormal : kDisabled) << c.name;
        Down();
        EXPECT_EQ(sprite->GetColor(), c.pressedTint) << c.name;
        if (c.during) c.during(*this);
        Up();
        EXPECT_EQ(sprite->GetColor(), c.afterTint) << c.name;
        EXPECT_EQ(clicks, c.clicks) << c.name;
    }
}

TEST_F(SpriteButtonTest, AReleaseAnywhereAfterAnAcceptedPressClicks) {
    button->Interactable.SetValue(true);
    world.Start();
    // (540, 960) is the centre of the 1080 × 1920 screen, which looks at the origin where the
    // button lies.
    world.platform.Tap({540, 960});
    world.Frame();
    EXPECT_EQ(clicks, 1) << "a tap on the sprite";
    // No Frame() follows the drag, so the click has to be raised by the time Drag returns. Only
    // the press must hit the sprite; the release position is not tested against it.
    world.platform.Drag({540, 960}, {1000, 1800}, 5);
    EXPECT_EQ(clicks, 2) << "pressed on the sprite, released far away";
    world.platform.Tap({100, 100});
    world.Frame();
    EXPECT_EQ(clicks, 2) << "a tap elsewhere";
}

// --- AutoClickOnHold ----------------------------------------------------------------

// Frames of 1/64 s add up exactly, so the thresholds fall on known frames.
constexpr float kSixtyFourth = 1.0f / 64.0f;

TEST(AutoClickOnHoldTest, RepeatsFromOneSecondOfHoldingOnWhileInteractable) {
    // With 64 frames a second, 0.9 s is 58 frames and stays under the threshold. 2 s is 128
    // frames, and its second half yields 16 repeats, on average one per 4 frames. 68 frames, 4
    // past the first second, yield exactly one, so reaching one second does not itself add an
    // extra click.
    const struct {
        float seconds;
        bool interactable;
        int repeats;
    } cases[] = {{0.9f, true, 0}, {2.0f, true, 16}, {2.0f, false, 0}, {1.0f + 4 * kSixtyFourth, true, 1}};
    for (const auto& c : cases) {
        // A new World per case keeps hold time and clicks from leaking into the next one.
        World world;
        engine::GameObject& go = world.Object("Button");
        go.AddComponent<engine::Image>();
        engine::Button& button = go.AddComponent<engine::Button>();
        go.AddComponent<game::AutoClickOnHold>();
        int clicks = 0;
        auto sub = button.OnClick.Subscribe([&] { ++clicks; });
        // Start gets the same step as the later frames, so no frame of another length disturbs the
        // exact sums.
        world.Start(kSixtyFourth);
        button.SetInteractable(c.interactable);
        engine::PointerEvents& events = engine::PointerEvents::On(go);
        events.OnPointerDown(engine::PointerEventData{});
        // Adding 0.5 rounds to the nearest frame, because the cast alone truncates: 0.9 × 64 =
        // 57.6 becomes 58, not 57.
        world.Frames(static_cast<int>(c.seconds * 64 + 0.5f), kSixtyFourth);
        events.OnPointerUp(engine::PointerEventData{});
        // No click event is sent by the test, so whatever is counted here comes from the repeater.
        EXPECT_EQ(clicks, c.repeats) << c.seconds << " s, interactable " << c.interactable;
        // 128 frames are 2 s, well past the one-second threshold, so a hold that survived the
        // release would show up as further clicks.
        world.Frames(128, kSixtyFourth);
        EXPECT_EQ(clicks, c.repeats) << "nothing after the release";
    }
}

TEST(AutoClickOnHoldTest, AReleaseResetsTheHoldTime) {
    World world;
    engine::GameObject& go = world.Object("Button");
    engine::Button& button = go.AddComponent<engine::Button>();
    go.AddComponent<game::AutoClickOnHold>();
    int clicks = 0;
    auto sub = button.OnClick.Subscribe([&] { ++clicks; });
    world.Start(kSixtyFourth);
    engine::PointerEvents& events = engine::PointerEvents::On(go);
    // One hold is 60 frames or 0.94 s, just short of the threshold. The three together are 2.8 s,
    // so hold time carried over from one press to the next would produce clicks in the second
    // round.
    for (int i = 0; i < 3; ++i) {
        events.OnPointerDown(engine::PointerEventData{});
        world.Frames(60, kSixtyFourth);
        events.OnPointerUp(engine::PointerEventData{});
    }
    EXPECT_EQ(clicks, 0);
}

TEST(AutoClickOnHoldTest, WithoutAButtonItLogsAndStaysInert) {
    // Declared before the World, so it is already capturing when the component is added and
    // started, and it outlives the World.
    engine::LogCapture log;
    World world;
    world.Object("NoButton").AddComponent<game::AutoClickOnHold>();
    world.Start();
    EXPECT_EQ(log.Count("Require button!"), 1);
}

// --- PlaySoundOnClick ---------------------------------------------------------------

class PlaySoundOnClickTest : public ::testing::Test {
protected:
    // Puts the AudioSource on the object first; the test then adds the control under test and
    // calls AddSound, all before Start().
    engine::GameObject& Control(const char* name) {
        engine::GameObject& go = world.Object(name);
        go.AddComponent<engine::AudioSource>();
        return go;
    }
    game::PlaySoundOnClick& AddSound(engine::GameObject& go) {
        auto& sound = go.AddComponent<game::PlaySoundOnClick>();
        // The component is given the address of the fixture's clip, which is why the tests can
        // compare the source's clip by pointer.
        sound.m_sound = &click;
        return sound;
    }
    // Requires a PlaySoundOnClick on the object, since the result of GetComponent is dereferenced
    // without a check.
    void PointerUp(engine::GameObject& go) { go.GetComponent<game::PlaySoundOnClick>()->OnPointerUp({}); }

    World world;
    engine::AudioClip click = Clip("Click", 0.1f);
};

TEST_F(PlaySoundOnClickTest, AButtonSoundsOncePerClickAndNotWhenDisabled) {
    engine::GameObject& go = Control("Button");
    engine::Button& button = go.AddComponent<engine::Button>();
    game::PlaySoundOnClick& sound = AddSound(go);
    world.Start();
    const engine::AudioSource& source = *go.GetComponent<engine::AudioSource>();
    // The test set none of these on the source: the clip, the volume of 0.6 and the switched-off
    // play on awake come from PlaySoundOnClick.
    EXPECT_EQ(source.Clip(), &click);
    EXPECT_EQ(source.Volume(), 0.6f);
    EXPECT_FALSE(source.PlayOnAwake());

    button.OnPointerClick({});
    EXPECT_EQ(SoundsPlayed(world), 1);
    PointerUp(go);
    EXPECT_EQ(SoundsPlayed(world), 1) << "a button sounds on its click, not on pointer up";
    button.SetInteractable(false);
    button.OnPointerClick({});
    EXPECT_EQ(SoundsPlayed(world), 1) << "a disabled button gives no click";
    button.SetInteractable(true);
    sound.SetEnabled(false);
    button.OnPointerClick({});
    EXPECT_EQ(SoundsPlayed(world), 1) << "the listener is removed while disabled";
    // Enabling has to add the listener back exactly once. The next click takes the total from 1 to
    // 2; a doubled listener would make it 3.
    sound.SetEnabled(true);
    // No frame has run since the first click, so a click sounds even though the 0.1 s clip has had
    // no time to finish.
    button.OnPointerClick({});
    EXPECT_EQ(SoundsPlayed(world), 2);
}

// These two controls sound on pointer up, unlike the Button, and the interactable state is looked
// at when the pointer goes up. Switching it on between two calls is enough to turn silence into a
// sound.
TEST_F(PlaySoundOnClickTest, TogglesAndSpriteButtonsSoundOnPointerUpWhileInteractable) {
    engine::GameObject& toggleObject = Control("Toggle");
    engine::Toggle& toggle = toggleObject.AddComponent<engine::Toggle>();
    AddSound(toggleObject);
    engine::GameObject& spriteObject = Control("SpriteButton");
    spriteObject.AddComponent<engine::SpriteRenderer>();
    game::SpriteButton& sprite = spriteObject.AddComponent<game::SpriteButton>();
    AddSound(spriteObject);
    world.Start();

    toggle.SetInteractable(false);
    PointerUp(toggleObject);
    EXPECT_EQ(SoundsPlayed(world), 0);
    toggle.SetInteractable(true);
    PointerUp(toggleObject);
    EXPECT_EQ(SoundsPlayed(world), 1);

    PointerUp(spriteObject);
    EXPECT_EQ(SoundsPlayed(world), 1) << "a sprite button starts non-interactable";
    sprite.Interactable.SetValue(true);
    PointerUp(spriteObject);
    EXPECT_EQ(SoundsPlayed(world), 2);
}

TEST(OnImageClickTest, AClickOnTheImageRaisesTheEvent) {
    World world;
    auto& image = world.Object("Image").AddComponent<game::OnImageClick>();
    int clicks = 0;
    auto sub = image.OnClick.Subscribe([&] { ++clicks; });
    world.Start();
    // The handler is called directly, so the case needs no canvas, camera or hit test.
    image.OnPointerClick({});
    EXPECT_EQ(clicks, 1);
}

// --- GlobalSoundManager -------------------------------------------------------------

TEST(GlobalSoundManagerTest, OneSourcePerSoundNameAndNoRestartWhilePlaying) {
    World world;
    // alsoA is a separate object that shares its name with a, which tells a comparison by name
    // apart from one by address.
    const engine::AudioClip a = Clip("A", 1.0f), b = Clip("B", 1.0f), alsoA = Clip("A", 1.0f);
    // The arguments are clip, volume and pitch. Without a manager the request is dropped, not
    // queued: the total after Start() still counts one sound for the first accepted request.
    game::GlobalSoundManager::PlaySound(a, 1, 1);
    EXPECT_EQ(SoundsPlayed(world), 0) << "no manager yet";

    game::GlobalSoundManager& manager = world.Object("Sounds").AddComponent<game::GlobalSoundManager>();
    world.Start();
    game::GlobalSoundManager::PlaySound(a, 0.01f, 1);
    game::GlobalSoundManager::PlaySound(a, 0.01f, 1);
    EXPECT_EQ(SoundsPlayed(world), 1) << "the second request is dropped while the first plays";
    game::GlobalSoundManager::PlaySound(b, 0.5f, 2);
    EXPECT_EQ(SoundsPlayed(world), 2) << "another sound plays at the same time";
    game::GlobalSoundManager::PlaySound(alsoA, 1, 1);
    EXPECT_EQ(SoundsPlayed(world), 2) << "names are compared, not identities";

    // The pool is held by reference, so the size check further down sees its state after the last
    // PlaySound.
    const auto& pool = game::GlobalSoundManager::SourcePool();
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0]->GetGameObject().Name(), "AudioSource:A");
    EXPECT_EQ(pool[1]->GetGameObject().Name(), "AudioSource:B");
    for (const auto& s : pool) {
        EXPECT_TRUE(s->GetTransform().IsChildOf(manager.GetTransform()));
        EXPECT_FALSE(s->PlayOnAwake());
    }
    EXPECT_EQ(pool[1]->Volume(), 0.5f);
    EXPECT_EQ(pool[1]->Pitch(), 2.0f);

    // A lasts 1 s at pitch 1, so after 1.1 s its source is free again.
    world.Advance(1.1f);
    game::GlobalSoundManager::PlaySound(a, 0.3f, 1);
    EXPECT_EQ(SoundsPlayed(world), 3) << "plays again once finished";
    EXPECT_EQ(pool.size(), 2u);
    // The same source is reused and takes the new volume: it was 0.01 on the first play and is 0.3
    // now.
    EXPECT_EQ(pool[0]->Volume(), 0.3f);
}

TEST(GlobalSoundManagerTest, ASecondManagerRemovesItself) {
    World world;
    game::GlobalSoundManager& first = world.Object("Sounds").AddComponent<game::GlobalSoundManager>();
    world.Start();
    const engine::AudioClip a = Clip("A", 1.0f);
    game::GlobalSoundManager::PlaySound(a, 1, 1);
    engine::GameObject& second = world.Object("MoreSounds");
    second.AddComponent<game::GlobalSoundManager>();
    // The Ref turns false once its object is destroyed, so it can be tested after the second
    // manager has removed itself, when the plain reference may no longer be used.
    engine::Ref<engine::GameObject> secondRef(second);
    // The removal is checked after a frame, not straight after AddComponent.
    world.Frame();
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(game::GlobalSoundManager::Current(), &first);
    // The source for A was created before the second manager appeared, so a size of 1 shows that
    // the rejected manager did not clear the shared pool.
    EXPECT_EQ(game::GlobalSoundManager::SourcePool().size(), 1u);
}

// --- MusicPlayer and the synthesised sounds ---------------------------------------

TEST(MusicPlayerTest, StartsAfterTheFirstFrameLoopsAndStopsWhenMusicIsOff) {
    World world;
    engine::GameObject& music = world.Object("Music");
    music.AddComponent<game::MusicPlayer>();
    world.Start(); // the frame the player waits for: the loop is not made in it
    // The test adds no AudioSource, so finding one here means that the player created it.
    engine::AudioSource* source = music.GetComponent<engine::AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(source->IsPlaying());
    world.Frame();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->Clip(), &game::art::MusicLoop());
    EXPECT_EQ(SoundsPlayed(world), 1);
    // The loop is 16 s long, so 16.2 s passes its end once and the total rises from 1 to 2 through
    // a second start.
    world.Advance(16.2f);
    EXPECT_EQ(SoundsPlayed(world), 2) << "started again once it ended";
    // Setting the music level to zero stops the source at the next frame and does not merely make
    // it inaudible.
    world.GetEngine().Mix().music = 0;
    world.Frame();
    EXPECT_FALSE(source->IsPlaying());
}

// Every synthesised clip is sound that a device can play: finite, within full scale, not
// silent; the music loop lasts its sixteen seconds and its end runs into its start.
TEST(SynthesisedSoundsTest, AreFiniteWithinFullScaleAndAudible) {
    using namespace game::art;
    // Addresses are collected, so these functions must return references to clips that outlive the
    // list.
    std::vector<const engine::AudioClip*> clips = {
        &ClickSound(),  &CoinSound(),       &BuySound(),      &SellSound(), &LevelUpSound(), &NewFloorSound(),
        &RewardSound(), &VideoRewardSound(), &RefusedSound(), &TapSound(),  &MusicLoop()};
    // begin and end come from two separate calls, so ChickenSounds() must return the same
    // container both times.
    clips.insert(clips.end(), ChickenSounds().begin(), ChickenSounds().end());
    for (const engine::AudioClip* clip : clips) {
        SCOPED_TRACE(clip->name);
        ASSERT_FALSE(clip->samples.empty());
        double energy = 0;
        float peak = 0;
        for (float v : clip->samples) {
            // This check has to come before the peak: std::max(peak, NaN) returns peak, so a NaN
            // sample would otherwise pass unseen through the full-scale test.
            ASSERT_TRUE(std::isfinite(v));
            peak = std::max(peak, std::abs(v));
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LE(peak, 1.0f);
        // The root mean square is compared, not the peak, so a clip with one loud sample among
        // zeros does not count as audible. The energy is summed in double to keep small squares
        // from being lost in a long clip.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(clip->samples.size())), 0.01);
    }
    const std::vector<float>& loop = MusicLoop().samples;
    // One float per sampling step is assumed, so 16 s are 16 × sampleRate entries.
    EXPECT_EQ(loop.size(), static_cast<size_t>(16 * MusicLoop().sampleRate));
    // When the loop restarts, back() is followed by front(); a step of less than 0.05 of full
    // scale keeps the join from being heard.
    EXPECT_LT(std::abs(loop.back() - loop.front()), 0.05f) << "no click where the loop joins";
}

} // namespace
