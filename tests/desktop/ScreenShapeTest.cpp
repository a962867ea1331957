// The desktop game in windows of several shapes, portrait and landscape, and in a
// window resized while it runs: the play field's width is on screen and clear of the
// interface, the interface's texts are large enough to read, and the top bar hides
// the world scrolling under it.
#include "tests/desktop/DesktopRun.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/UiRenderer.h"
#include "game/art/Sprites.h"
#include "game/core/SaveKeys.h"

#include <gtest/gtest.h>

namespace desktop::tests {
namespace {

struct Shape {
    int width, height;
};
const Shape kShapes[] = {{540, 960}, {450, 1000}, {1000, 600}, {360, 640}};

// The smallest text a player must read, in pixels.
constexpr float kReadablePixels = 12;

std::string Name(Shape s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

void ShownTexts(const engine::Transform& t, std::vector<const engine::Text*>& out) {
    if (!t.GetGameObject().ActiveInHierarchy()) return;
    if (const auto* text = t.GetGameObject().GetComponent<engine::Text>(); text && !text->GetText().empty())
        out.push_back(text);
    for (const engine::Transform* child : t.Children())
        ShownTexts(*child, out);
}

// What a player of this shape must see: the play field's landmarks on screen, none
// under the interface, and every shown text at a readable size.
void ExpectFits(DesktopRun& run, Shape shape) {
    SCOPED_TRACE(Name(shape));
    ASSERT_EQ(run.Engine().App().screenWidth, shape.width);
    ASSERT_EQ(run.Engine().App().screenHeight, shape.height);
    const struct {
        const char* name;
        engine::Vec3 at;
    } landmarks[] = {
        {"the pipe", {game::art::kPipeX, 0, -0.25f}},
        {"the floor's left edge", {-game::art::kFloorHalfWidth + 0.5f, 0, -3}},
        {"the floor's right edge", {game::art::kFloorHalfWidth - 0.5f, 0, -3}},
        {"the selling wall", {17, 0, 9.8f}},
        {"the depot's roof", {game::art::kDepotX, 0, game::art::kDepotZ + 3}},
    };
    for (const auto& l : landmarks) {
        const engine::Vec2 p = engine::Camera::Main()->WorldToScreenPoint(l.at);
        EXPECT_TRUE(p.x > 0 && p.x < shape.width && p.y > 0 && p.y < shape.height) << l.name << " is off screen";
        const engine::GameObject* over = engine::RaycastInterface(run.Session().GetScene(), p);
        EXPECT_EQ(over, nullptr) << l.name << " is under " << (over ? over->Name() : "");
    }
    std::vector<const engine::Text*> texts;
    ShownTexts(run.Session().Objects().canvas->GetTransform(), texts);
    EXPECT_FALSE(texts.empty());
    for (const engine::Text* text : texts)
        EXPECT_GE(text->FontSize() * text->GetComponent<engine::RectTransform>()->CanvasScale(),
                  kReadablePixels - 0.01f)
            << "\"" << text->GetText() << "\" is too small";
}

TEST(DesktopScreen, EveryShapeShowsThePlayFieldAndAReadableInterface) {
    for (const Shape shape : kShapes) {
        DesktopRun run({}, shape.width, shape.height);
        ASSERT_TRUE(run.Opened());
        run.At(10, [&] { ExpectFits(run, shape); });
        EXPECT_EQ(run.Play(), 0);
    }
}

TEST(DesktopScreen, AResizedWindowIsFittedAgain) {
    DesktopRun run;
    ASSERT_TRUE(run.Opened());
    SDL_Window* window = run.App().Window().Window();
    run.At(5, [&] { SDL_SetWindowSize(window, 450, 1000); });
    run.At(10, [&] { ExpectFits(run, {450, 1000}); });
    run.At(11, [&] { SDL_SetWindowSize(window, 1000, 600); });
    run.At(16, [&] { ExpectFits(run, {1000, 600}); });
    EXPECT_EQ(run.Play(), 0);
}

// A tall tower scrolled by: the top bar's strip shows the same picture wherever the
// camera is, since the world passes under its backing.
TEST(DesktopScreen, TheWorldScrollsUnderTheTopBarOutOfSight) {
    for (const Shape shape : {kShapes[0], kShapes[2]}) {
        SCOPED_TRACE(Name(shape));
        DesktopRun run([](engine::PreferencesStore& store) { store.SetInt(game::keys::FloorsAmount, 8); },
                       shape.width, shape.height);
        ASSERT_TRUE(run.Opened());
        Picture higher, lower;
        PixelRect bar{};
        auto cameraTo = [&run](float z) {
            engine::Transform& t = run.Session().Objects().camera->GetTransform();
            t.SetPosition({t.Position().x, t.Position().y, z});
        };
        run.At(5, [&] { cameraTo(-30); });
        run.ReadAt(7, higher);
        run.At(7, [&] {
            cameraTo(-45);
            bar = DesktopRun::ScreenRect(*run.Find("TopBarBacking").GetComponent<engine::RectTransform>());
        });
        run.ReadAt(9, lower);
        EXPECT_EQ(run.Play(), 0);
        ASSERT_GT(bar.y1, 40);
        const PixelRect strip{0, 0, shape.width, bar.y1 - 4};
        EXPECT_LT(lower.FractionChanged(higher, strip), 0.01);
        const PixelRect below{0, bar.y1 + 4, shape.width, bar.y1 + 120};
        EXPECT_GT(lower.FractionChanged(higher, below), 0.05) << "the world below it did scroll";
    }
}

} // namespace
} // namespace desktop::tests
