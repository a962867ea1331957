// The tap on the ground, through the real input path: a top-down camera, a ground
// collider, chickens at chosen distances from the tapped point, and the sound manager.
#include "game/production/TouchSpeedup.h"
#include "ProductionWorld.h"
#include "engine/input/PointerEvents.h"
#include "engine/render/Camera.h"
#include "game/ui/GlobalSoundManager.h"

#include <gtest/gtest.h>

namespace {

using prodtest::World;

// The screen centre looks straight down at the world origin.
constexpr engine::Vec2 kCentre{540, 960};
// 1920 pixels cover an orthographic height of 10 units.
constexpr float kPixelsPerUnit = 192;

class TouchSpeedupTest : public ::testing::Test {
protected:
    TouchSpeedupTest() {
        engine::GameObject& cam = world.Object("Camera", nullptr, {0, 10, 0});
        cam.SetTag("MainCamera");
        cam.GetTransform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
        cam.AddComponent<engine::Camera>();
        engine::GameObject& ground = world.Object("Ground");
        auto& box = ground.AddComponent<engine::BoxCollider>();
        box.SetCenter({0, -0.5f, 0});
        box.SetSize({100, 1, 100});
        world.Object("Sounds").AddComponent<game::GlobalSoundManager>();
        engine::GameObject& tap = world.Object("TouchSpeedup");
        ps = &world.Object("Burst", &tap.GetTransform()).AddComponent<engine::ParticleEmitter>();
        speedup = &tap.AddComponent<game::TouchSpeedup>();
        speedup->FloorCollider = box;
        speedup->ChickenSounds = {&cluck};
        cluck.name = "Cluck";
    }

    // A bare chicken (tag, agent, component) at a world position, under parent.
    game::Chicken& AddChicken(engine::Vec3 at, engine::Transform* parent = nullptr) {
        engine::GameObject& go = world.Object("Chicken", parent, at);
        go.SetTag("Chicken");
        go.AddComponent<engine::NavAgent>();
        return go.AddComponent<game::Chicken>();
    }
    void TapAt(float x, float z) {
        world.platform.Tap({kCentre.x + x * kPixelsPerUnit, kCentre.y + z * kPixelsPerUnit});
        world.Frame();
    }
    int SoundsPlayed() {
        return static_cast<engine::SilentAudioDevice&>(world.GetEngine().Audio()).PlayedCount();
    }

    World world;
    engine::AudioClip cluck; // no samples: it has finished as soon as it started
    engine::ParticleEmitter* ps = nullptr;
    game::TouchSpeedup* speedup = nullptr;
};

TEST_F(TouchSpeedupTest, BoostsChickensWithinTwoRootTwoOfTheTapOnAnyFloor) {
    engine::Transform& otherFloor = world.Object("OtherFloor", nullptr, {0, 0, 10}).GetTransform();
    game::Chicken& near = AddChicken({2.8f, 0.1f, 0});
    game::Chicken& far = AddChicken({2.9f, 0.1f, 0});
    game::Chicken& diagonal = AddChicken({0, 0.1f, -12.8f}, &otherFloor); // world z −2.8
    world.Start();
    const float normal = near.Agent().Speed();
    TapAt(0, 0);
    const engine::Vec3 p = speedup->GetTransform().Position();
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_EQ(p.y, 0);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    EXPECT_EQ(ps->AliveCount(), 1);
    EXPECT_EQ(near.Agent().Speed(), normal * 4);
    EXPECT_TRUE(near.IsSpeedup());
    EXPECT_TRUE(diagonal.IsSpeedup());
    EXPECT_EQ(far.Agent().Speed(), normal);
    EXPECT_FALSE(far.IsSpeedup());
    EXPECT_EQ(SoundsPlayed(), 1);

    // All near chickens boosted already: a sound, but no speed changes.
    TapAt(0, 0);
    EXPECT_EQ(near.Agent().Speed(), normal * 4);
    EXPECT_EQ(SoundsPlayed(), 2);
}

TEST_F(TouchSpeedupTest, ATapFarFromEveryChickenShowsTheBurstOnly) {
    game::Chicken& chicken = AddChicken({0, 0.1f, 0});
    world.Start();
    TapAt(-4, 3);
    const engine::Vec3 p = speedup->GetTransform().Position();
    EXPECT_NEAR(p.x, -4, 1e-4f);
    EXPECT_EQ(p.y, 0);
    EXPECT_NEAR(p.z, 3, 1e-4f);
    EXPECT_EQ(ps->AliveCount(), 1);
    EXPECT_FALSE(chicken.IsSpeedup());
    EXPECT_EQ(SoundsPlayed(), 0);
}

TEST_F(TouchSpeedupTest, ATapThatHitsNoColliderDoesNothing) {
    game::Chicken& chicken = AddChicken({0, 0.1f, 0});
    world.Start();
    // Only a pointer click on the ground reaches the handler; call it the way the ground's
    // notification would, with the camera moved off the ground.
    world.scene->Find("Camera")->GetTransform().SetPosition({500, 10, 0});
    engine::PointerEventData e;
    e.position = kCentre;
    engine::PointerEvents::On(*world.scene->Find("Ground")).OnPointerClick(e);
    EXPECT_EQ(ps->AliveCount(), 0);
    EXPECT_FALSE(chicken.IsSpeedup());
    EXPECT_EQ(SoundsPlayed(), 0);
}

} // namespace
