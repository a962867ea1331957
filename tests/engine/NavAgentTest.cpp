// NavAgent: walks towards its destination at its speed over the surface under it,
// never past the destination however long the frame, and kept on the surface.
#include "SceneFixture.h"

#include "engine/nav/NavAgent.h"
#include "engine/nav/NavSurface.h"

using namespace enginetest;
using engine::NavAgent;
using engine::Vec3;

namespace {

// The scene is built but not loaded, so a test can still change the agent or move the chicken
// before Load enables the agent and places it.
class NavAgentTest : public SceneTest {
protected:
    // The members below are initialised before this body runs, so the floor and the chicken
    // already exist here.
    NavAgentTest() {
        auto& surface = floor.AddComponent<engine::NavSurface>();
        surface.SetSize({10, 6}); // x in -5..5, z in -3..3
        chicken.GetTransform().SetPosition(
            {0, 0.2f, 0}); // a little above: placed onto the surface when enabled
    }
    void ExpectAt(Vec3 expected) {
        const Vec3 p = chicken.GetTransform().Position();
        EXPECT_NEAR(p.x, expected.x, 1e-5f);
        EXPECT_NEAR(p.y, expected.y, 1e-5f);
        EXPECT_NEAR(p.z, expected.z, 1e-5f);
    }

    // The order of these three matters: members are initialised as declared, and the agent is
    // added to the chicken.
    engine::GameObject& floor = scene.CreateObject("floor");
    engine::GameObject& chicken = scene.CreateObject("chicken");
    NavAgent& agent = chicken.AddComponent<NavAgent>();
};

} // namespace

TEST(NavAgentWalk, MovesAtItsSpeedTowardsTheDestinationAndStopsOnIt) {
    struct Case {
        const char* name;
        float speed;
        float delta;
        int frames;
        Vec3 destination;
        // While the destination is out of reach this is speed * delta * frames along the straight
        // line. At speed 2, three frames of 0.25 give 1.5. The diagonal row covers 1 unit of the 5
        // to (4, 0, -3), hence (0.8, 0, -0.6).
        Vec3 expected;
        float baseOffset = 0;
        bool stopped = false;
    };
    // The long-frame row could cover 50 * 5 = 250 units but has to stop after 4. At speed 3 and
    // 0.3 a frame the step is 0.9, so the fifth frame has only 0.4 left to walk. The destination
    // (20, 5, 9) is clamped to the corner (5, 0, 3) of the 10 by 6 surface.
    const Case cases[] = {
        {"walks at its speed", 2, 0.25f, 3, {4, 0, 0}, {1.5f, 0, 0}},
        {"walks diagonally", 1, 0.25f, 4, {4, 0, -3}, {0.8f, 0, -0.6f}},
        {"stops on the destination", 2, 0.25f, 20, {4, 0, 0}, {4, 0, 0}},
        {"never passes it on a long frame", 50, 5.0f, 1, {4, 0, 0}, {4, 0, 0}},
        {"never passes it at any frame rate", 3, 0.3f, 7, {-4, 0, 0}, {-4, 0, 0}},
        {"a destination off the surface is clamped to it", 40, 0.25f, 10, {20, 5, 9}, {5, 0, 3}},
        {"keeps its height above the surface", 2, 0.25f, 20, {4, 0, 0}, {4, 0.5f, 0}, 0.5f},
        {"stopped", 2, 0.25f, 4, {4, 0, 0}, {0, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine::Scene scene(engine);
        scene.CreateObject("floor").AddComponent<engine::NavSurface>().SetSize({10, 6});
        engine::GameObject& chicken = scene.CreateObject("chicken");
        chicken.GetTransform().SetPosition({0, 0.2f, 0});
        NavAgent& agent = chicken.AddComponent<NavAgent>();
        agent.SetSpeed(c.speed);
        agent.SetBaseOffset(c.baseOffset);
        scene.Load();
        // A stopped agent still accepts a destination below; it just does not walk there.
        agent.SetIsStopped(c.stopped);
        ASSERT_TRUE(agent.IsOnNavMesh());
        ASSERT_TRUE(agent.SetDestination(c.destination));
        for (int i = 0; i < c.frames; ++i)
            engine.Tick(c.delta);
        const Vec3 p = chicken.GetTransform().Position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f);
    }
}

TEST_F(NavAgentTest, ReportsItsProgressAndFacesWhereItGoes) {
    agent.SetSpeed(2);
    scene.Load();
    // Load alone has brought the chicken down from 0.2 to the surface, before any frame.
    ExpectAt({0, 0, 0});
    EXPECT_FALSE(agent.HasDestination());
    ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
    EXPECT_FLOAT_EQ(agent.RemainingDistance(), 4);
    Step(1, 0.25f);
    // One frame at speed 2 covers 2 * 0.25 = 0.5 of the 4 units.
    EXPECT_FLOAT_EQ(agent.RemainingDistance(), 3.5f);
    EXPECT_NEAR(agent.Velocity().x, 2, 1e-5f);
    const Vec3 forward = chicken.GetTransform().Forward();
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    EXPECT_NEAR(forward.z, 0, 1e-5f);
    // The remaining 3.5 units take seven frames, so the last three are spent at rest and the
    // velocity has to read zero.
    Step(10, 0.25f);
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    EXPECT_EQ(agent.Velocity(), (Vec3{0, 0, 0}));
}

TEST_F(NavAgentTest, AnAgentAwayFromEverySurfaceIsNotOnTheMeshAndDoesNotMove) {
    // Far outside the floor, whose edge is at x = 5, and moved before Load so that the agent finds
    // no surface when it is enabled.
    chicken.GetTransform().SetPosition({30, 0, 0});
    scene.Load();
    EXPECT_FALSE(agent.IsOnNavMesh());
    // The destination itself lies on the floor. It is refused because the agent is not on a
    // surface.
    EXPECT_FALSE(agent.SetDestination({0, 0, 0}));
    Step(5, 0.25f);
    ExpectAt({30, 0, 0});
}

TEST(NavAgentSurface, AnAgentWhoseSurfaceIsGoneIsNoLongerOnTheMesh) {
    for (bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "surface removed" : "surface hidden");
        engine::Engine engine;
        engine::Scene scene(engine);
        engine::GameObject& floor = scene.CreateObject("floor");
        floor.AddComponent<engine::NavSurface>();
        engine::GameObject& chicken = scene.CreateObject("chicken");
        NavAgent& agent = chicken.AddComponent<NavAgent>();
        scene.Load();
        ASSERT_TRUE(agent.IsOnNavMesh());
        ASSERT_TRUE(agent.SetDestination({4, 0, 0}));
        engine.Tick(0.25f);
        // Taken after the agent was given a destination and a frame to walk, so any further step
        // towards it would show as a difference.
        const Vec3 before = chicken.GetTransform().Position();
        if (remove)
            scene.DestroyImmediate(floor);
        else
            floor.SetActive(false);
        // Checked without a frame in between: the agent must notice the loss of its surface
        // straight away.
        EXPECT_FALSE(agent.IsOnNavMesh());
        EXPECT_FALSE(agent.SetDestination({-4, 0, 0}));
        for (int i = 0; i < 3; ++i)
            engine.Tick(0.25f);
        EXPECT_EQ(chicken.GetTransform().Position(), before) << "no walking without a surface";
        // Only a hidden surface can come back; a removed one is gone, so the check ends there.
        if (!remove) {
            floor.SetActive(true);
            chicken.SetActive(false); // placed onto the surface again when enabled
            chicken.SetActive(true);
            EXPECT_TRUE(agent.IsOnNavMesh());
            EXPECT_TRUE(agent.SetDestination({-4, 0, 0}));
        }
    }
}
