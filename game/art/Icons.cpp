#include "game/art/Icons.h"

#include <array>
#include <cmath>
#include <numbers>

namespace game::art {

using engine::Color;
using engine::Vec2;

void GearPicture(engine::DrawContext& ctx, Color tint, float, Vec2) {
    // Eight teeth: each tooth is a flat top between two corners on the outer ring.
    constexpr int kTeeth = 8;
    std::array<Vec2, kTeeth * 4> outline{};
    const float step = 2 * std::numbers::pi_v<float> / kTeeth;
    for (int i = 0; i < kTeeth; ++i) {
        const float a = i * step;
        const float corners[4][2] = {{-0.5f, 0.31f}, {-0.28f, 0.45f}, {0.28f, 0.45f}, {0.5f, 0.31f}};
        for (int k = 0; k < 4; ++k) {
            const float angle = a + corners[k][0] * step * 0.5f;
            const float r = corners[k][1];
            outline[static_cast<size_t>(i * 4 + k)] = {0.5f + r * std::cos(angle), 0.5f + r * std::sin(angle)};
        }
    }
    const Color body = Color::Hex(0xeceff1) * tint;
    const Color edge = Color::Hex(0x455a64) * tint;
    ctx.Polygon(outline, body, edge, 0.04f);
    ctx.Circle({0.5f, 0.5f}, 0.13f, Color::Hex(0x546e7a) * tint);
}

void HandPicture(engine::DrawContext& ctx, Color tint, float, Vec2) {
    // A hand pointing up, its fingertip at the top middle of the square.
    const Color skin = Color::Hex(0xffe0b2) * tint;
    const Color edge = Color::Hex(0x5d4037) * tint;
    ctx.Rect({0.5f, 0.68f}, {0.16f, 0.5f}, skin, 0.08f, edge, 0.035f);  // the pointing finger
    ctx.Rect({0.55f, 0.3f}, {0.5f, 0.42f}, skin, 0.14f, edge, 0.035f);  // the fist
    ctx.Rect({0.31f, 0.38f}, {0.16f, 0.22f}, skin, 0.07f, edge, 0.03f); // the thumb
}

void DrawLock(engine::DrawContext& ctx, Color tint) {
    // A shackle over a body with a keyhole: a shape that reads as "locked" without colour.
    const Color metal = Color::Hex(0xfafafa) * tint;
    const Color edge = Color::Hex(0x263238) * tint;
    std::array<Vec2, 9> shackle{};
    for (size_t i = 0; i < shackle.size(); ++i) {
        const float a = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(shackle.size() - 1);
        shackle[i] = {0.24f * std::cos(a), 0.05f + 0.26f * std::sin(a)};
    }
    ctx.Polyline(shackle, edge, 0.17f);
    ctx.Polyline(shackle, metal, 0.08f);
    ctx.Rect({0, -0.2f}, {0.76f, 0.56f}, metal, 0.1f, edge, 0.07f);
    ctx.Circle({0, -0.14f}, 0.08f, edge);
    ctx.Rect({0, -0.29f}, {0.07f, 0.16f}, edge);
}

void LockPicture(engine::DrawContext& ctx, Color tint, float, Vec2) {
    ctx.Push(engine::Affine2D::Translate({0.5f, 0.5f}));
    DrawLock(ctx, tint);
    ctx.Pop();
}

} // namespace game::art
