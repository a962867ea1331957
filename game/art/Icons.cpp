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

} // namespace game::art
