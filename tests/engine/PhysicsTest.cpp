// Raycasts that return the first collider along the ray, and trigger volumes that
// report a collider leaving them (with that collider), but not one switched off inside.
#include "SceneFixture.h"

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

#include <functional>

using namespace enginetest;
using engine::BoxCollider;
using engine::GameObject;
using engine::Vec3;

namespace {

// Notes the tag of every collider reported leaving.
class ExitRecorder : public engine::Behaviour<ExitRecorder> {
public:
    std::vector<std::string> exits;
    // Keeps the tag as a string and not the collider, so the list stays readable after the other
    // object is removed.
    void OnTriggerExit(engine::Collider& other) override { exits.push_back(other.GetGameObject().Tag()); }
};

// The collider keeps its default size. The distances expected below put its faces 0.5 from the
// centre.
GameObject& Box(engine::Scene& scene, std::string name, Vec3 at, bool trigger = false) {
    GameObject& go = scene.CreateObject(std::move(name));
    go.GetTransform().SetPosition(at);
    go.AddComponent<BoxCollider>().SetIsTrigger(trigger);
    return go;
}

} // namespace

TEST_F(SceneTest, ARaycastReturnsTheFirstColliderAlongTheRay) {
    // Created far to near, so that the nearest is not simply the first or the last added.
    Box(scene, "far", {0, 0, 8});
    Box(scene, "solid", {0, 0, 5});
    Box(scene, "trigger", {0, 0, 2}, true);
    // The nearest box on the ray, with its face at z = 0.5. It would win each cast along the z
    // axis if inactive objects were counted.
    GameObject& off = Box(scene, "off", {0, 0, 1});
    Box(scene, "aside", {3, 0, 0.5f});
    off.SetActive(false);
    scene.Load();

    struct Case {
        const char* name;
        engine::Ray ray;
        bool includeTriggers;
        float maxDistance;
        const char* hit; // null: nothing
        float distance;
    };
    const engine::Ray alongZ{{0, 0, 0}, {0, 0, 1}};
    // Distances run to the near face: the trigger at z = 2 is hit at 1.5, the solid box at 5 at
    // 4.5, and a limit of 1.0 falls short of both. From y = 10 down to the top of "aside" it is
    // 9.5. The ray at x = 1.6 passes between "solid", which ends at 0.5, and "aside", which begins
    // at 2.5.
    const Case cases[] = {
        {"triggers included", alongZ, true, 1e30f, "trigger", 1.5f},
        {"triggers excluded", alongZ, false, 1e30f, "solid", 4.5f},
        {"too short", alongZ, true, 1.0f, nullptr, 0},
        {"backwards", {{0, 0, 0}, {0, 0, -1}}, true, 1e30f, nullptr, 0},
        {"from above", {{3, 10, 0.5f}, {0, -1, 0}}, true, 1e30f, "aside", 9.5f},
        {"between boxes", {{1.6f, 10, 5}, {0, -1, 0}}, true, 1e30f, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RaycastHit hit;
        const bool found = engine.Physics().Raycast(c.ray, hit, c.maxDistance, c.includeTriggers);
        // Stops the test on a mismatch, so hit.collider is read only when a hit was both expected
        // and found.
        ASSERT_EQ(found, c.hit != nullptr);
        if (!found) continue;
        EXPECT_EQ(hit.collider->GetGameObject().Name(), c.hit);
        EXPECT_FLOAT_EQ(hit.distance, c.distance);
        const Vec3 expectedPoint = c.ray.GetPoint(c.distance);
        EXPECT_FLOAT_EQ(hit.point.x, expectedPoint.x);
        EXPECT_FLOAT_EQ(hit.point.y, expectedPoint.y);
        EXPECT_FLOAT_EQ(hit.point.z, expectedPoint.z);
    }
}

TEST(TriggerExit, IsReportedWithTheLeavingColliderButNotForOneSwitchedOffInside) {
    struct Case {
        const char* name;
        bool otherIsTrigger;
        bool otherHasRigidbody;
        std::function<void(engine::Scene&, GameObject& truck)> leave;
        std::vector<std::string> depotHears, truckHears;
    };
    // The depot box reaches from -2 to 2 and the truck starts at x = 1, well inside. At x = 10 it
    // spans 9.5 to 10.5 and no longer touches the depot.
    const auto moveOut = [](engine::Scene&, GameObject& truck) {
        truck.GetTransform().SetPosition({10, 0, 0});
    };
    const std::vector<std::string> none;
    // Both sides hear of an exit, each with the other's collider, but only if one of the two has a
    // rigid body. Switching the truck off or removing it ends the contact without an exit.
    const Case cases[] = {
        {"moves out", false, true, moveOut, {"Truck"}, {"Depot"}},
        {"a trigger moves out of a trigger", true, true, moveOut, {"Truck"}, {"Depot"}},
        {"neither has a rigid body", false, false, moveOut, none, none},
        {"deactivated inside", false, true, [](engine::Scene&, GameObject& t) { t.SetActive(false); }, none,
         none},
        {"deactivated inside, then shown outside", false, true,
         [](engine::Scene&, GameObject& t) {
             // All three calls happen between two physics steps. The contact has to end with the
             // deactivation, or the next step would find the truck outside and report an exit.
             t.SetActive(false);
             t.GetTransform().SetPosition({10, 0, 0});
             t.SetActive(true);
         },
         none, none},
        {"collider disabled inside", false, true,
         [](engine::Scene&, GameObject& t) { t.GetComponent<BoxCollider>()->SetEnabled(false); }, none, none},
        {"removed inside", false, true, [](engine::Scene& s, GameObject& t) { s.DestroyImmediate(t); }, none,
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine::Scene scene(engine);
        GameObject& depot = Box(scene, "depot", {0, 0, 0}, true);
        depot.SetTag("Depot");
        depot.GetComponent<BoxCollider>()->SetSize({4, 4, 4});
        // A reference into the recorder itself, valid for the whole case because the depot is
        // never removed.
        auto& depotHears = depot.AddComponent<ExitRecorder>().exits;
        GameObject& truck = Box(scene, "truck", {1, 0, 0}, c.otherIsTrigger);
        truck.SetTag("Truck");
        if (c.otherHasRigidbody) truck.AddComponent<engine::Rigidbody>();
        // Held as a Ref because the last case destroys the truck together with this recorder.
        engine::Ref<ExitRecorder> truckRecorder = truck.AddComponent<ExitRecorder>();
        scene.Load();
        for (int i = 0; i < 3; ++i)
            engine.Tick(engine::Time::kFixedDeltaTime); // one physics step a frame
        EXPECT_EQ(depotHears, none) << "nothing left yet";

        c.leave(scene, truck);
        // More than one step, so an exit reported again in a later step would show as a second
        // entry.
        for (int i = 0; i < 3; ++i)
            engine.Tick(engine::Time::kFixedDeltaTime);
        EXPECT_EQ(depotHears, c.depotHears);
        // Empty after the truck was removed, when there is no list left to compare.
        if (truckRecorder) {
            EXPECT_EQ(truckRecorder->exits, c.truckHears);
        }
    }
}

// The step collects what left into an array and calls no component; the engine hands
// the exits out after it, so a handler may destroy and spawn colliders: a collider
// destroyed by an earlier handler hears nothing more, and a new one joins the next step.
TEST(TriggerExit, HandlersMayDestroyAndSpawnCollidersWhileExitsAreHandedOut) {
    class Sweeper : public engine::Behaviour<Sweeper> {
    public:
        std::vector<std::string> heard;
        // Refs, so an object that an earlier call already destroyed resolves to null and is
        // skipped.
        std::vector<engine::Ref<GameObject>> destroyOnExit;
        void OnTriggerExit(engine::Collider& other) override {
            // The name is noted before anything is destroyed, while the other object is sure to
            // exist.
            heard.push_back(other.GetGameObject().Name());
            for (auto& ref : destroyOnExit)
                if (GameObject* go = ref.Get()) GetScene().DestroyImmediate(*go);
            // Left at its default position, which lies inside the depot; the last contact count
            // relies on that.
            GameObject& spawned = GetScene().CreateObject("spawned");
            spawned.AddComponent<engine::Rigidbody>();
            spawned.AddComponent<BoxCollider>();
        }
    };
    engine::Engine engine;
    engine::Scene scene(engine);
    GameObject& depot = Box(scene, "depot", {0, 0, 0}, true);
    depot.GetComponent<BoxCollider>()->SetSize({4, 4, 4});
    Sweeper& sweeper = depot.AddComponent<Sweeper>();
    GameObject& first = Box(scene, "first", {1, 0, 0});
    GameObject& second = Box(scene, "second", {-1, 0, 0});
    for (GameObject* truck : {&first, &second}) truck->AddComponent<engine::Rigidbody>();
    // Only the second truck is listed, so the handler called for the first removes it while its
    // own exit is still waiting.
    sweeper.destroyOnExit = {engine::Ref<GameObject>(second)};
    scene.Load();
    engine.Tick(engine::Time::kFixedDeltaTime);
    // One contact for each truck with the depot. The trucks span 0.5 to 1.5 and -1.5 to -0.5, so
    // they do not touch each other.
    EXPECT_EQ(engine.Physics().Contacts().size(), 2u);

    first.GetTransform().SetPosition({10, 0, 0});
    second.GetTransform().SetPosition({-10, 0, 0});
    engine.Tick(engine::Time::kFixedDeltaTime);
    // The array still lists both exits after the frame, although only one was delivered.
    EXPECT_EQ(engine.Physics().TriggerExits().size(), 2u) << "both left in the same step";
    EXPECT_EQ(sweeper.heard, std::vector<std::string>{"first"}) << "the second was gone before its turn";
    sweeper.destroyOnExit.clear();
    engine.Tick(engine::Time::kFixedDeltaTime);
    // The handler ran once and spawned one collider, so its contact with the depot is the only
    // one; both trucks are outside or gone.
    EXPECT_EQ(engine.Physics().Contacts().size(), 1u) << "the spawned collider joined the next step";
    EXPECT_TRUE(engine.Physics().TriggerExits().empty());
}
