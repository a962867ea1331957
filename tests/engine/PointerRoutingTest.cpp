// Pointer routing: the interface is hit before world colliders; each notification
// goes to the first object up the parent chain that handles it; a press that moves
// past the drag threshold becomes a drag and is then no click.
#include "SceneFixture.h"

#include "engine/input/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/input/PointerEventData.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <functional>

using namespace enginetest;
using engine::GameObject;
using engine::PointerEventData;
using engine::Vec2;
using engine::Vec3;

namespace {

std::string WithDelta(const char* what, Vec2 d) {
    return std::string(what) + "(" + std::to_string(static_cast<int>(d.x)) + "," +
           std::to_string(static_cast<int>(d.y)) + ")";
}

class Clicks : public engine::Behaviour<Clicks> {
public:
    explicit Clicks(StepLog& log) : m_log(&log) {}
    void OnPointerDown(const PointerEventData& e) override { Write("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Write("up", e); }
    void OnPointerClick(const PointerEventData& e) override { Write("click", e); }

private:
    void Write(const char* what, const PointerEventData& e) {
        m_log->Write(GetGameObject().Name(), e.target == &GetGameObject() ? what : "wrong-target");
    }
    StepLog* m_log;
};

class Drags : public engine::Behaviour<Drags> {
public:
    explicit Drags(StepLog& log) : m_log(&log) {}
    void OnBeginDrag(const PointerEventData& e) override {
        m_log->Write(GetGameObject().Name(), WithDelta("begin", e.delta));
    }
    void OnDrag(const PointerEventData& e) override {
        m_log->Write(GetGameObject().Name(), WithDelta("drag", e.delta));
    }
    void OnEndDrag(const PointerEventData& e) override {
        m_log->Write(GetGameObject().Name(), WithDelta("end", e.delta));
    }

private:
    StepLog* m_log;
};

// A top-down camera 10 units above the origin, 192 pixels per unit on the default
// 1080 x 1920 screen: world (x, 0, z) is at screen (540 + 192x, 960 + 192z).
class PointerTest : public SceneTest {
protected:
    PointerTest() {
        GameObject& camera = scene.CreateObject("camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPosition({0, 10, 0});
        camera.GetTransform().SetRotation(engine::Quaternion::Euler(90, 0, 0));
        camera.AddComponent<engine::Camera>().SetOrthographicSize(5);

        // A coop at the centre of the screen, under an interface panel.
        coop.AddComponent<engine::BoxCollider>().SetSize({2, 1, 2});
        coop.AddComponent<Clicks>(log);
        coop.AddComponent<Drags>(log);
        GameObject& canvas = scene.CreateObject("canvas");
        canvas.AddComponent<engine::Canvas>();
        panel.GetTransform().SetParent(&canvas.GetTransform());
        panel.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {200, 200});
        panel.AddComponent<engine::Image>();
        panel.AddComponent<Clicks>(log);

        // A yard that handles drags, holding a barn that handles clicks, with a door
        // that handles nothing: presses on the door go up the chain.
        GameObject& yard = scene.CreateObject("yard");
        yard.GetTransform().SetPosition({2, 0, 0});
        yard.AddComponent<Drags>(log);
        barn.GetTransform().SetParent(&yard.GetTransform(), false);
        barn.AddComponent<engine::BoxCollider>();
        barn.AddComponent<Clicks>(log);
        door.GetTransform().SetParent(&barn.GetTransform(), false);
        door.GetTransform().SetLocalPosition({0, 0, 1});
        door.AddComponent<engine::BoxCollider>();
        scene.Load();
        Step();
    }
    // Each raw event in a frame of its own.
    void Down(Vec2 p) {
        Send([&] { engine.GetInput().PointerDown(0, p); });
    }
    void Move(Vec2 p) {
        Send([&] { engine.GetInput().PointerMove(0, p); });
    }
    void Up(Vec2 p) {
        Send([&] { engine.GetInput().PointerUp(0, p); });
    }
    void Tap(Vec2 p) {
        Down(p);
        Up(p);
    }
    void Send(const std::function<void()>& raw) {
        raw();
        Step();
    }

    GameObject& coop = scene.CreateObject("coop");
    GameObject& panel = scene.CreateObject("panel");
    GameObject& barn = scene.CreateObject("barn");
    GameObject& door = scene.CreateObject("door");
    const Vec2 centre{540, 960};
    const Vec2 doorAt{924, 1152};
};

} // namespace

TEST_F(PointerTest, TheInterfaceIsHitBeforeTheWorld) {
    EXPECT_EQ(engine.Events().DragThreshold(), 20.0f);
    struct Case {
        const char* name;
        std::function<void(GameObject& panel)> arrange;
        Lines heard;
    };
    const Case cases[] = {
        {"a panel over the coop", [](GameObject&) {}, {"panel:down", "panel:up", "panel:click"}},
        {"the panel hidden",
         [](GameObject& p) { p.SetActive(false); },
         {"coop:down", "coop:up", "coop:click"}},
        {"the panel no pointer target",
         [](GameObject& p) {
             p.SetActive(true);
             p.GetComponent<engine::Image>()->SetRaycastTarget(false);
         },
         {"coop:down", "coop:up", "coop:click"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(panel);
        Tap(centre);
        EXPECT_EQ(log.Take(false), c.heard);
    }
}

TEST_F(PointerTest, ANotificationGoesToTheFirstObjectUpTheChainThatHandlesIt) {
    Tap(doorAt);
    EXPECT_EQ(log.Take(false), (Lines{"barn:down", "barn:up", "barn:click"}));

    Down(doorAt);
    Move(doorAt + Vec2{10, 0}); // under the threshold: still a press
    Move(doorAt + Vec2{25, 0}); // past it: the drag begins, and the first step covers the way so far
    Move(doorAt + Vec2{40, -8});
    Up(doorAt + Vec2{40, -8});
    EXPECT_EQ(log.Take(false), (Lines{"barn:down", "yard:begin(0,0)", "yard:drag(25,0)", "yard:drag(15,-8)",
                                      "barn:up", "yard:end(0,0)"}))
        << "a drag is no click";
}

TEST_F(PointerTest, APressIsAClickOnlyWhenReleasedOverThePressedObjectWithoutADrag) {
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 release;
        Lines heard;
        Vec3 barnMoves{}; // between the press and the release, under the pointer
    };
    const Case cases[] = {
        {"still", {}, doorAt, {"barn:down", "barn:up", "barn:click"}},
        {"a small wobble",
         {doorAt + Vec2{8, 8}, doorAt + Vec2{-5, 3}},
         doorAt + Vec2{-5, 3},
         {"barn:down", "barn:up", "barn:click"}},
        {"released elsewhere", {}, {100, 100}, {"barn:down", "barn:up"}},
        {"dragged away and back",
         {doorAt + Vec2{0, 30}, doorAt},
         doorAt,
         {"barn:down", "yard:begin(0,0)", "yard:drag(0,30)", "yard:drag(0,-30)", "barn:up", "yard:end(0,0)"}},
        // A barn that slides away under a still pointer: the release lands where it was pressed on it.
        {"the barn moved away", {}, doorAt, {"barn:down", "barn:up", "barn:click"}, {3, 0, 2}},
        {"the barn moved, released off it", {}, doorAt + Vec2{0, -500}, {"barn:down", "barn:up"}, {3, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Down(doorAt);
        for (Vec2 m : c.moves)
            Move(m);
        barn.GetTransform().SetLocalPosition(c.barnMoves);
        Up(c.release);
        barn.GetTransform().SetLocalPosition({});
        EXPECT_EQ(log.Take(false), c.heard);
    }
}

TEST_F(PointerTest, InactiveObjectsGetNoPointerSteps) {
    barn.SetActive(false);
    Tap(doorAt);
    Down(centre);
    panel.SetActive(false); // hidden while pressed
    Move(centre + Vec2{0, 50});
    Up(centre + Vec2{0, 50});
    EXPECT_EQ(log.Take(false), (Lines{"panel:down"}));

    coop.GetComponent<Clicks>()->SetEnabled(false);
    Tap(centre);
    EXPECT_EQ(log.Take(false), Lines{}) << "a disabled handler is skipped";
}

TEST_F(PointerTest, APointerPressedAgainWithoutARelease) {
    // -1 as a mouse pointer may be numbered: the blank of a dropped press must not answer for it.
    for (int id : {0, -1}) {
        SCOPED_TRACE(id);
        Send([&] { engine.GetInput().PointerDown(id, doorAt); });
        Send([&] { engine.GetInput().PointerDown(id, centre); }); // the release of the first was lost
        Send([&] { engine.GetInput().PointerUp(id, centre); });
        EXPECT_EQ(log.Take(false), (Lines{"barn:down", "panel:down", "panel:up", "panel:click"}));
    }
}

namespace {

// Removes its own object at once when clicked, as a close control may.
class CloseAtOnce : public engine::Behaviour<CloseAtOnce> {
public:
    void OnPointerClick(const PointerEventData&) override { GetScene().DestroyImmediate(GetGameObject()); }
    void OnPointerUp(const PointerEventData&) override {}
};

} // namespace

TEST_F(PointerTest, AHandlerMayRemoveTheObjectItIsOnAtOnce) {
    // A component that removes its object, with another handler after it on the same object.
    door.AddComponent<CloseAtOnce>();
    door.AddComponent<Clicks>(log);
    // A button whose click handler removes the button's own object.
    GameObject& close = scene.CreateObject("close", &panel.GetTransform());
    close.AddComponent<engine::RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {50, 50});
    close.AddComponent<engine::Image>();
    auto& button = close.AddComponent<engine::Button>();
    int clicks = 0;
    button.Subscriptions() += button.OnClick.Subscribe([&] {
        ++clicks;
        scene.DestroyImmediate(close);
    });
    engine::Ref<GameObject> doorRef = door, closeRef = close;

    Tap(doorAt);
    EXPECT_FALSE(doorRef.Alive());
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(closeRef.Alive());
    log.Clear();
    Tap(centre);
    EXPECT_EQ(log.Take(false), (Lines{"panel:down", "panel:up", "panel:click"}));
}
