// The scrolling camera (drag, fling, bounds along the floor stack), the width fit of the
// orthographic camera and the safe-area fit of a panel.
#include "engine/input/Input.h"
#include "engine/input/PointerEvents.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameStatics.h"
#include "game/core/SaveKeys.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/ui/CameraController.h"
#include "game/ui/CameraScaller.h"
#include "game/ui/SetCanvasBounds.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Checks the camera and the safe-area panel against positions and anchors worked out by hand.
// CameraWorld builds a stack of floors with a camera above it, and PanelWorld a canvas with one
// panel; both set the stored or platform values before loading the scene, because the components
// pick them up from there. The camera cases then feed pointer input or drag notifications, step
// frames of 1/60 s and read the camera's z, where dragging up the screen moves the camera towards
// -z. The width-fit case builds its own platform per row, since the screen size is fixed at
// construction.
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFloorDepth = 3;
// A floor's picture: 10 wide, kFloorDepth deep, centred on the floor.
const engine::VectorSprite kFloorSprite{{-5, -kFloorDepth / 2, 10, kFloorDepth}, nullptr};

// A top-down camera over a stack of `floors` floors of depth 3 (H = 3 × floors), with
// the drag surface under the whole view.
struct CameraWorld {
    explicit CameraWorld(int floors, float orthographicSize = 5) {
        // Clears what an earlier case may have left in the game's statics before anything here is
        // built. The floor count goes into the store ahead of Load(), so the manager finds it when
        // it starts.
        game::ResetGameStatics();
        platform.Store().SetInt(game::keys::FloorsAmount, floors);
        scene = std::make_unique<engine::Scene>(platform.GetEngine());

        engine::GameObject& floorTemplate = scene->CreateTemplate("FloorTemplate");
        floorTemplate.AddComponent<game::Floor>();
        // The picture is 3 deep, and the manager's height is expected to be 3 per floor.
        scene->CreateObject("Picture", &floorTemplate.GetTransform())
            .AddComponent<engine::SpriteRenderer>()
            .SetSprite(&kFloorSprite);
        manager = &scene->CreateObject("Floors").AddComponent<game::FloorManager>();
        manager->FloorTemplate = *floorTemplate.GetComponent<game::Floor>();

        surface = &scene->CreateObject("DragSurface");
        // 10000 along z is far more than the tallest stack here (60 floors, 180 units), so a
        // pointer still lands on the surface wherever the camera has travelled.
        surface->AddComponent<engine::BoxCollider>().SetSize({1000, 0.1f, 10000});

        engine::GameObject& cam = scene->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetLocalPosition({0, 10, 0});
        cam.GetTransform().SetLocalRotation(engine::Quaternion::Euler(90, 0, 0));
        camera = &cam.AddComponent<engine::Camera>();
        // The orthographic size is half the height of the view: at 5 the screen shows 10 units
        // over 1920 pixels.
        camera->SetOrthographicSize(orthographicSize);
        controller = &cam.AddComponent<game::CameraController>();
        controller->Collider = *surface->GetComponent<engine::BoxCollider>();

        scene->Load();
        // One frame runs before the test body, so the controller has updated once when the first
        // input arrives.
        Frame();
    }
    ~CameraWorld() {
        // The scene has to go first: its objects use the platform's engine, and resetting the
        // statics before it would leave the objects' teardown to run on cleared state.
        scene.reset();
        game::ResetGameStatics();
    }
    void Frame() { platform.Frame(kFrame); }
    float Z() const { return controller->GetTransform().Position().z; }
    // Keeps the height of 10 and moves only along the stack. Pick a z within the bounds, or the
    // controller will pull it back.
    void SetZ(float z) { controller->GetTransform().SetPosition({0, 10, z}); }
    engine::Input& Input() { return platform.GetEngine().GetInput(); }
    // Raises a drag notification on the surface as the event system would.
    void DragBy(float pixelsUp) {
        engine::PointerEventData e;
        // Only the vertical delta is filled in; a case using this tests the controller's reaction
        // to the notification without pressing a pointer.
        e.delta = {0, pixelsUp};
        engine::PointerEvents::On(*surface).Drag.Raise(e);
    }

    engine::LogCapture log; // floors without hatcheries are reported
    platform::HeadlessPlatform platform;
    std::unique_ptr<engine::Scene> scene;
    game::FloorManager* manager = nullptr;
    engine::GameObject* surface = nullptr;
    engine::Camera* camera = nullptr;
    game::CameraController* controller = nullptr;
};

TEST(CameraController, StaysAtZeroWhileTheStackFitsTheView) {
    struct Case {
        int floors;
        float size;
    };
    // The first stack is 3 high for a size of 5. The second is 6 for a size of 6, which shows that
    // equality still counts as fitting.
    const Case cases[] = {{1, 5}, {2, 6} /* H == S */};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.floors);
        CameraWorld w(c.floors, c.size);
        ASSERT_EQ(w.manager->Height(), kFloorDepth * c.floors);
        // Pulls in both directions, the last longer than the screen is high, so clamping at either
        // side is covered.
        for (float pixels : {400.0f, -900.0f, 5000.0f}) {
            w.DragBy(pixels);
            w.Frame();
            EXPECT_EQ(w.Z(), 0.0f);
        }
    }
}

TEST(CameraController, EveryFrameEndsWithinTheStack) {
    // The lower bound is S - H = 5 - 12 = -7.
    CameraWorld w(4); // H = 12, S = 5: z within -7 .. 4
    auto& in = w.Input();
    // A hard fling up the stack, then one down it, with real pointer input.
    for (float direction : {1.0f, -1.0f}) {
        // The pointer starts near the edge it moves away from: ten steps of 170 px take it from
        // 100 to 1800 or back, so it stays on the screen.
        engine::Vec2 p{540, direction > 0 ? 100.0f : 1800.0f};
        in.PointerDown(0, p);
        w.Frame();
        for (int i = 0; i < 10; ++i) {
            // The 1700 px are about 8.9 units. The first drag would already pass -7 by itself,
            // while the second gets from -7 to roughly 1.9, so the fling must carry it on to the
            // bound at 4.
            p.y += direction * 170;
            in.PointerMove(0, p);
            w.Frame();
            EXPECT_GE(w.Z(), -7.0f);
            EXPECT_LE(w.Z(), 4.0f);
        }
        in.PointerUp(0, p);
        // 240 frames are 4 s, enough for the fling to run out against the bound.
        for (int i = 0; i < 240; ++i) {
            w.Frame();
            EXPECT_GE(w.Z(), -7.0f);
            EXPECT_LE(w.Z(), 4.0f);
        }
        EXPECT_FLOAT_EQ(w.Z(), direction > 0 ? -7.0f : 4.0f);
    }
}

TEST(CameraController, AFlingKeeps9Point5PercentPerSecondAndStopsBelowOne) {
    // The stack is 180 deep, while the drag covers about 16 units and the coasting about 13, so
    // the clamp cannot disturb the measured speed.
    CameraWorld w(60); // deep enough that no bound is reached
    auto& in = w.Input();
    engine::Vec2 p{540, 100};
    in.PointerDown(0, p);
    w.Frame();
    for (int i = 0; i < 30; ++i) {
        p.y += 100;
        in.PointerMove(0, p);
        w.Frame();
    }
    ASSERT_TRUE(w.controller->Dragging());
    // 100 px a frame is (2 × 5 / 1920) × 100 × 60 units a second towards -z; the measure lags a little.
    const float dragSpeed = -(2 * 5.0f / 1920) * 100 * 60;
    EXPECT_NEAR(w.controller->Velocity(), dragSpeed, std::fabs(dragSpeed) * 0.01f);

    in.PointerUp(0, p);
    // Read after the release but before a frame, so this is the speed the fling starts with.
    float v = w.controller->Velocity();
    float z = w.Z();
    int frames = 0;
    // The frame limit, 10 s, ends the loop if the speed never reaches zero.
    while (v != 0 && frames < 600) {
        w.Frame();
        ++frames;
        // 0.095 is the share left after a whole second; over one frame the factor is 0.095^(1/60),
        // about 0.962, so 31.25 becomes about 30.05.
        const float decayed = v * static_cast<float>(std::pow(0.095, static_cast<double>(kFrame)));
        // The cut to zero is applied to the speed after the decay, so the frame that falls below 1
        // does not move the camera any more.
        const float expected = std::fabs(decayed) < 1 ? 0 : decayed;
        EXPECT_FLOAT_EQ(w.controller->Velocity(), expected);
        // The camera moves by the new speed, not by the one before the decay. On the first frame
        // the two differ by about 0.02 units, far beyond the tolerance.
        EXPECT_NEAR(w.Z(), z + kFrame * expected, 1e-4f);
        v = w.controller->Velocity();
        z = w.Z();
    }
    EXPECT_FALSE(w.controller->Dragging());
    EXPECT_EQ(v, 0.0f);
    // ln(31.25) / ln(1 / 0.095) is about 1.47 s of coasting.
    EXPECT_NEAR(frames * kFrame, 1.47f, 0.05f);
    w.Frame();
    EXPECT_EQ(w.Z(), z);
}

TEST(CameraController, DraggingHalfTheScreenHeightMovesByTheOrthographicSize) {
    struct Case {
        float size;
        float startZ;
        float pixelsUp;
    };
    // 960 px are half of 1920 and so equal one orthographic size: 0 goes to -5, -10 goes to -5
    // when pulled down, and -3 goes to -11 at size 8.
    const Case cases[] = {{5, 0, 960}, {5, -10, -960}, {8, -3, 960}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CameraWorld w(60, c.size);
        w.SetZ(c.startZ);
        auto& in = w.Input();
        // Centres the path on the screen: for 960 px up it runs from 480 to 1440.
        engine::Vec2 p{540, 960 - c.pixelsUp / 2};
        in.PointerDown(0, p);
        w.Frame();
        for (int i = 0; i < 8; ++i) {
            p.y += c.pixelsUp / 8;
            in.PointerMove(0, p);
            w.Frame();
        }
        const float expected = c.startZ - (c.pixelsUp > 0 ? c.size : -c.size);
        // Read while the pointer is still down, so no fling adds to the distance.
        EXPECT_NEAR(w.Z(), expected, 1e-4f);
    }
}

TEST(CameraScaller, FitsTheOrthographicSizeToTheWidth) {
    struct Case {
        int width, height;
        bool maintainWidth;
        float defaultWidth;
        float size;
    };
    // The fitted size is defaultWidth divided by the aspect ratio: 10 / (960 / 1920) = 20. As the
    // size is a half height, defaultWidth is the distance from the centre to the side edge. With
    // maintainWidth off the size stays at the 5 set below.
    const Case cases[] = {{960, 1920, true, 10, 20},
                          {1080, 1920, true, 10, 10 / (1080.0f / 1920.0f)},
                          {960, 1920, false, 10, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        platform::HeadlessPlatform::Options options;
        options.screenWidth = c.width;
        options.screenHeight = c.height;
        platform::HeadlessPlatform platform(options);
        engine::Scene scene(platform.GetEngine());
        engine::GameObject& cam = scene.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        engine::Camera& camera = cam.AddComponent<engine::Camera>();
        camera.SetOrthographicSize(5);
        game::CameraScaller& scaller = cam.AddComponent<game::CameraScaller>();
        // Both settings must be in place before Load(), because the size is checked right after it
        // without a frame.
        scaller.maintainWidth = c.maintainWidth;
        scaller.defaultWidth = c.defaultWidth;
        scene.Load();
        EXPECT_FLOAT_EQ(camera.OrthographicSize(), c.size);
    }
}

struct PanelWorld {
    PanelWorld(engine::Rect safeArea, bool debug) {
        // The safe area has to be set before Load(), since the cases read the anchors with no
        // frame in between.
        platform.GetEngine().App().safeArea = safeArea;
        engine::GameObject& canvas = scene.CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        engine::GameObject& go = scene.CreateObject("SafePanel", &canvas.GetTransform());
        panel = &go.AddComponent<engine::RectTransform>().Stretch();
        bounds = &go.AddComponent<game::SetCanvasBounds>();
        bounds->Debug = debug;
        scene.Load();
    }
    platform::HeadlessPlatform platform; // 1080 × 1920
    // Declared after the platform, because its initialiser uses the platform's engine; it is
    // therefore also destroyed before it.
    engine::Scene scene{platform.GetEngine()};
    engine::RectTransform* panel = nullptr;
    game::SetCanvasBounds* bounds = nullptr;
};

TEST(SetCanvasBounds, AnchorsThePanelToTheSafeArea) {
    PanelWorld w({0, 100, 1080, 1800}, false);
    EXPECT_FLOAT_EQ(w.panel->anchorMin.x, 0);
    // Anchors are shares of the screen: the lower edge is 100 / 1920 = 0.052 and the upper edge
    // (100 + 1800) / 1920 = 0.990.
    EXPECT_NEAR(w.panel->anchorMin.y, 0.052f, 0.0005f);
    EXPECT_FLOAT_EQ(w.panel->anchorMax.x, 1);
    EXPECT_NEAR(w.panel->anchorMax.y, 0.99f, 0.0005f);
    EXPECT_EQ(w.bounds->lastSafeArea, (engine::Rect{0, 100, 1080, 1800}));
    // The test never assigns the panel, so the component has to find the RectTransform on its own
    // object.
    EXPECT_EQ(w.bounds->panel.Get(), w.panel);
}

TEST(SetCanvasBounds, DebugUsesAnArea150PixelsInFromTopAndBottom) {
    // The safe area passed in spans 100 to 1900 and must be ignored here: the expected edges are
    // 150 and 1920 - 150 = 1770.
    PanelWorld w({0, 100, 1080, 1800}, true);
    const engine::Rect r = w.panel->CanvasRect(); // canvas units are pixels at 1080 × 1920
    EXPECT_FLOAT_EQ(r.y, 150);
    EXPECT_FLOAT_EQ(r.YMax(), 1770);
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.XMax(), 1080);
}

TEST(SetCanvasBounds, AnAreaEqualToTheLastAppliedIsNotApplied) {
    // Applying this empty area would set both anchors to zero and collapse the panel; skipping it
    // leaves the stretched anchors from (0, 0) to (1, 1).
    PanelWorld w({0, 0, 0, 0}, false); // the same as the all-zero start
    EXPECT_EQ(w.panel->anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(w.panel->anchorMax, (engine::Vec2{1, 1}));
}

} // namespace
