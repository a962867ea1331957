/*
 * Draws the game's world objects and interface pictures from filled shapes, lines and text. A
 * world sprite pairs a bounding rectangle with a draw function; its accessor returns one shared
 * instance, built on the first call. The draw function gets a tint and a phase, which means
 * something different to each sprite that reads it: a stride, a burst's progress, a truck's load.
 * Interface pictures are plain functions that draw in the unit square, and some of them borrow a
 * world sprite through FitSprite. Throughout, z points up, later shapes cover earlier ones, so the
 * order of calls matters, and each Push needs its Pop.
 */
#include "game/art/Sprites.h"

#include "engine/render/DrawContext.h"
#include "game/art/Icons.h"
#include "game/core/GameOptions.h"

#include <array>
#include <cmath>
#include <numbers>

namespace game::art {

using engine::Affine2D;
using engine::Color;
using engine::DrawContext;
using engine::Vec2;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The clock of effects that only move to catch the eye (spinning rays, a bobbing marker):
// it stands still while the player asks for less motion.
float MotionClock(const DrawContext& ctx) {
    // Reduced motion gives the pose at time zero, not the pose of the moment, so an effect using
    // this clock must look complete at 0: the speed-up dots and the rays stay visible in their
    // starting places and the arrow rests at its middle height.
    return GameOptions::MotionReduced() ? 0.0f : static_cast<float>(ctx.Time());
}
Color Mul(Color c, Color tint) {
    return c * tint;
}
// Opaque, so that an outlined shape costs the software renderer two fills and no stroke.
const Color kOutline = Color::Hex(0x3f2e1f);
const Color kChickenOutline = Color::Hex(0x4a3a2c);

// The glass egg pipe, a vertical run from z0 to z1 at x, with flanges at both ends.
void DrawPipe(DrawContext& ctx, Color tint, float x, float z0, float z1) {
    // Needs z0 < z1, since the length is taken as z1 - z0. From -2 to 4 the glass is centred on 1
    // and 6 long, and the flanges sit at -1.85 and 3.85, so their outer edges end flush with the
    // glass.
    const float mid = (z0 + z1) / 2, len = z1 - z0;
    ctx.Rect({x, mid}, {1.4f, len}, Mul(Color::Hex(0xd6eef5, 0.45f), tint), 0.2f,
             Mul(Color::Hex(0x607d8b), tint), 0.1f);
    // The highlight stops 0.2 short of each end. The flanges are 0.3 deep and drawn afterwards, so
    // they hide where it begins and ends.
    ctx.Line({x - 0.35f, z0 + 0.2f}, {x - 0.35f, z1 - 0.2f}, Mul(Color(1, 1, 1, 0.8f), tint), 0.14f);
    for (float z : {z0 + 0.15f, z1 - 0.15f})
        ctx.Rect({x, z}, {1.8f, 0.3f}, Mul(Color::Hex(0x78909c), tint), 0.1f);
}

// Paints from the ground up: floor, boards, straw, fence, gate, chute, pipe. Moving a step changes
// what covers what. The phase is ignored, and nothing here depends on time.
void DrawFloorGround(DrawContext& ctx, Color tint, float) {
    const float w = kFloorHalfWidth, h = kFloorDepth / 2;
    // Barn floor on the left, the chickens' yard (straw) on the right.
    ctx.Rect({0, 0}, {2 * w, 2 * h}, Mul(Color::Hex(0xe9c98a), tint), 0.6f, kOutline, 0.12f);
    // Centre and width are chosen so that the barn part runs from the left edge -w to x = -5: the
    // centre -w/2 - 2.5 plus half the width, w/2 - 2.5, gives -5.
    ctx.Rect({-w / 2 - 2.5f, 0}, {w - 5, 2 * h - 0.6f}, Mul(Color::Hex(0xb77b45), tint), 0.4f);
    for (int i = 0; i < 6; ++i) {
        // Six lines cut the depth inside the 0.3 margins into seven equal boards, hence (i + 1) /
        // 7: no line falls on the border itself.
        float z = -h + 0.3f + (2 * h - 0.6f) * (i + 1) / 7.0f;
        ctx.Line({-w + 0.3f, z}, {-5.2f, z}, Mul(Color::Hex(0x9a6234), tint), 0.08f);
    }
    // Straw tufts in the yard.
    for (int i = 0; i < 14; ++i) {
        // A fixed scatter instead of random numbers, so the tufts stay put from frame to frame.
        // The remainders keep x within 1.5 to 17 and z a unit away from both edges. For i = 3,
        // 21.9 mod 15.5 is 6.4, so x is 7.9.
        float x = 1.5f + std::fmod(i * 7.3f, 15.5f), z = -h + 1 + std::fmod(i * 3.7f, 2 * h - 2);
        ctx.Line({x - 0.4f, z - 0.2f}, {x + 0.4f, z + 0.2f}, Mul(Color::Hex(0xcfa95e), tint), 0.12f);
    }
    // Fence along the bottom edge and the exit gate on the right.
    for (float x = -w + 0.5f; x < w; x += 1.5f)
        ctx.Rect({x, -h + 0.25f}, {0.25f, 0.5f}, Mul(Color::Hex(0x8a5a2b), tint));
    // The rail comes after the posts so that it runs across their fronts.
    ctx.Line({-w, -h + 0.3f}, {w, -h + 0.3f}, Mul(Color::Hex(0x6e4520), tint), 0.15f);
    // Drawn after the tufts, whose range in x reaches past the gate, so the gate covers the ones
    // that land on it.
    ctx.Rect({15.8f, 0}, {1.2f, 7.4f}, Mul(Color::Hex(0xd9b56f), tint), 0.3f, kOutline, 0.08f);
    // The chute from the hatchery into the egg pipe, which runs through every floor to the depot.
    ctx.Rect({(kPipeX - 5) / 2, kChuteZ}, {-5 - kPipeX, 0.8f}, Mul(Color::Hex(0x8d6e63), tint), 0.3f,
             kOutline, 0.08f);
    // A groove along the middle of the chute, which itself spans from kPipeX to -5. Both widths
    // assume that the pipe lies left of the barn, with kPipeX below -5.
    ctx.Line({kPipeX + 1, kChuteZ}, {-5.5f, kChuteZ}, Mul(Color::Hex(0x6d4c41), tint), 0.1f);
    // Runs the full depth of the floor, edge to edge, so that the pipe can carry on into the next
    // one. It goes over the chute's end, and the round joint then goes over both.
    DrawPipe(ctx, tint, kPipeX, -h, h);
    ctx.Circle({kPipeX, kChuteZ}, 0.55f, Mul(Color::Hex(0x78909c), tint), Mul(Color::Hex(0x546e7a), tint),
               0.08f);
}

void DrawEmptyFloor(DrawContext& ctx, Color tint, float) {
    const float w = kFloorHalfWidth, h = kFloorDepth / 2;
    // Takes the same rectangle and corner radius as DrawFloorGround, so an empty slot and a built
    // floor have the same outline.
    ctx.Rect({0, 0}, {2 * w, 2 * h}, Mul(Color(1, 1, 1, 0.18f), tint), 0.6f, Mul(Color(1, 1, 1, 0.7f), tint),
             0.15f);
    // Dark on the pale slot: white letters vanished into it.
    ctx.Text("NEW FLOOR", {-9, 0}, 2.0f, Mul(Color::Hex(0x33691e, 0.9f), tint));
}

// Hatchery looks: a nest, a coop, a barn, a barn with a silo, a golden barn, a palace.
struct HatcheryStyle {
    // The nest has no building, so it uses wall for the straw and roof for the hollow. On the
    // other tiers trim colours the door and the window frame, and it can colour the flag too.
    Color wall, roof, trim;
    // A true gems brings both the row of gems under the window and the crown on the roof.
    bool silo, flag, gems;
};
// Indexed by tier, so the order of the rows is the order of upgrades. A new tier needs a row here
// and an entry in Hatchery(); std::array rejects extra rows but does not by itself insist on a
// full set.
constexpr std::array<HatcheryStyle, kHatcheryTiers> kStyles = {{
    {Color::Hex(0xd8b26a), Color::Hex(0xa57a3a), Color::Hex(0xf2dca0), false, false, false},
    {Color::Hex(0xc98f54), Color::Hex(0x7b4a24), Color::Hex(0xf4e0b5), false, false, false},
    {Color::Hex(0xc0392b), Color::Hex(0x7d2418), Color::Hex(0xffffff), false, true, false},
    {Color::Hex(0xb03a2e), Color::Hex(0x5d4037), Color::Hex(0xffffff), true, true, false},
    {Color::Hex(0xe6b800), Color::Hex(0xb8860b), Color::Hex(0xfff3b0), true, true, false},
    {Color::Hex(0x7e57c2), Color::Hex(0x4527a0), Color::Hex(0xe1d5ff), true, true, true},
}};

// Tier is a template parameter because a sprite's draw function receives only a context, a tint
// and a phase: each tier becomes a function of its own. Tier 0 is drawn separately and returns
// early; the others share one building that the style row varies.
template <int Tier> void DrawHatcheryShapes(DrawContext& ctx, Color tint) {
    const HatcheryStyle& s = kStyles[Tier];
    // The hatchery object stands at floor z −1: draw in floor coordinates. Every look keeps
    // below the floor's labels (z < 3.6) and right of its upgrade button; later tiers are wider.
    ctx.Push(Affine2D::Translate({0, 1}));
    // Scales only the width, about the fixed centre cx. Tier 1 has a half width of 3.675 and tier
    // 5 of 4.375, so the walls of tier 5 run from -8.375 to 0.375. Heights are the same for all
    // tiers.
    const float sx = 1.0f + 0.05f * Tier;
    const float cx = -4.0f;
    if (Tier == 0) {
        // A straw nest with eggs in it.
        ctx.Push(Affine2D::Translate({-3.0f, 0}));
        ctx.Push(Affine2D::Scale({1.3f, 1.3f}));
        ctx.Ellipse({0, 0}, {3.6f, 2.6f}, Mul(s.wall, tint), kOutline, 0.12f);
        ctx.Ellipse({0, 0}, {2.6f, 1.7f}, Mul(s.roof, tint));
        ctx.Ellipse({-0.7f, 0.2f}, {0.5f, 0.65f}, Mul(Color::Hex(0xfff8e7), tint));
        ctx.Ellipse({0.6f, -0.2f}, {0.5f, 0.65f}, Mul(Color::Hex(0xfff8e7), tint));
        // Three pops: the scale, the shift to the nest, and the shift to floor coordinates made
        // before the branch. The early return skips the Pop at the end of the function, so that
        // last one has to happen here.
        ctx.Pop();
        ctx.Pop();
        ctx.Pop();
        return;
    }
    const float half = 3.5f * sx;
    if (s.silo) {
        // Placed from the wall's left edge, so the silo moves outwards as the building widens. At
        // tier 5 x is -9.475, which leaves a gap of 0.15 between the silo and the wall.
        const float x = cx - half - 1.1f;
        ctx.Rect({x, -0.9f}, {1.9f, 4.8f}, Mul(Color::Hex(0xb0bec5), tint), 0.5f, kOutline, 0.1f);
        ctx.Line({x - 0.95f, 0.2f}, {x + 0.95f, 0.2f}, Mul(Color::Hex(0x90a4ae), tint), 0.1f);
        ctx.Line({x - 0.95f, -1.6f}, {x + 0.95f, -1.6f}, Mul(Color::Hex(0x90a4ae), tint), 0.1f);
        ctx.Ellipse({x, 1.5f}, {1.9f, 0.9f}, Mul(Color::Hex(0x90a4ae), tint), kOutline, 0.08f);
        if (s.flag) {
            ctx.Line({x, 1.7f}, {x, 3.4f}, Mul(kOutline, tint), 0.1f);
            // Exactly white trim is replaced by amber, any other trim is used as it is: tier 3
            // flies amber, tiers 4 and 5 their own trim. Changing tier 3's trim even slightly
            // would also change its flag.
            ctx.Polygon({{x, 3.4f}, {x + 1.3f, 3.0f}, {x, 2.6f}},
                        Mul(s.trim == Color::Hex(0xffffff) ? Color::Hex(0xffd54f) : s.trim, tint));
        }
    }
    // Walls, roof, a window and the big door on the right where the chickens go in.
    ctx.Rect({cx, -1.0f}, {2 * half, 4.6f}, Mul(s.wall, tint), 0.2f, kOutline, 0.12f);
    // The eaves start at 1.1, below the top of the walls at 1.3, so no gap shows between them, and
    // they overhang 0.6 on each side.
    ctx.Polygon({{cx - half - 0.6f, 1.1f}, {cx, 3.4f}, {cx + half + 0.6f, 1.1f}}, Mul(s.roof, tint), kOutline,
                0.12f);
    // Measured from the right wall, so the door keeps 0.25 of wall beside it however wide the tier
    // is.
    const float door = cx + half - 1.1f;
    ctx.Rect({door, -0.6f}, {1.7f, 2.6f}, Mul(s.trim, tint), 0.1f, kOutline, 0.06f);
    ctx.Line({door - 0.75f, -1.8f}, {door + 0.75f, 0.6f}, Mul(s.roof, tint), 0.12f);
    ctx.Line({door + 0.75f, -1.8f}, {door - 0.75f, 0.6f}, Mul(s.roof, tint), 0.12f);
    ctx.Rect({cx - half + 1.6f, -0.4f}, {1.5f, 1.2f}, Mul(Color::Hex(0x3e2723), tint), 0.1f,
             Mul(s.trim, tint), 0.15f);
    if (Tier >= 2) { // a hay loft
        ctx.Rect({cx, 1.9f}, {1.2f, 0.9f}, Mul(Color::Hex(0x3e2723), tint), 0.1f, Mul(s.trim, tint), 0.12f);
    }
    if (s.gems) {
        for (int i = 0; i < 3; ++i) {
            // Centres at -5.3, -4 and -2.7, the middle one on the building's axis. Each gem is 0.7
            // wide, which leaves 0.6 between neighbours.
            const float x = cx - 1.3f + 1.3f * i;
            ctx.Polygon({{x - 0.35f, -2.9f}, {x, -2.5f}, {x + 0.35f, -2.9f}, {x, -3.3f}},
                        Mul(Color::Hex(0x80deea), tint), kOutline, 0.05f);
        }
        ctx.Polygon(
            {{cx - 0.6f, 3.1f}, {cx - 0.4f, 3.65f}, {cx, 3.3f}, {cx + 0.4f, 3.65f}, {cx + 0.6f, 3.1f}},
            Mul(Color::Hex(0xffd54f), tint), kOutline, 0.05f); // a crown on the roof
    }
    ctx.Pop();
}

// The shapes are drawn only when BeginGroup asks for them, but EndGroup is called either way.
// Since a kept picture may be shown again, the shapes must depend on nothing but the tier and the
// tint: reading the phase or the clock in DrawHatcheryShapes would freeze that animation.
template <int Tier> void DrawHatchery(DrawContext& ctx, Color tint, float) {
    // One picture for each tier and tint: a back end that keeps pictures draws a tower of
    // like buildings (and redraws one where chickens walk in at its door) by copying.
    static const uint32_t picture = engine::NewPictureId();
    if (ctx.BeginGroup(engine::PictureKey(picture, Tier), tint)) DrawHatcheryShapes<Tier>(ctx, tint);
    ctx.EndGroup();
}

// A negative phase means standing still; from zero up it is the angle of the stride in radians.
void DrawChicken(DrawContext& ctx, Color tint, float phase) {
    // Drawn facing +z (the object's forward); the agent turns the object as it walks.
    // Outlines are a dark shape a little larger behind each part: a late-game screen shows
    // a hundred chickens and more, and fills cost far less to draw than strokes.
    ctx.Push(Affine2D::Scale({1.7f, 1.7f}));
    const bool walking = phase >= 0;
    // The absolute value lifts the body twice per full turn of the phase, once for each step,
    // while the feet go through one whole cycle. At a phase of pi/2 the lift is 0.18 and the swing
    // 0.25.
    const float bob = walking ? std::abs(std::sin(phase)) * 0.18f : 0.0f;
    const float step = walking ? std::sin(phase) * 0.25f : 0.0f;
    const Color line = Mul(kChickenOutline, tint);
    // Black stays black under a tint, so only the tint's alpha counts: the shadow fades together
    // with the chicken.
    ctx.Ellipse({0, -0.62f}, {0.48f, 0.22f}, Color(0, 0, 0, 0.2f * tint.a)); // shadow under the feet
    // The feet swing in opposite directions, one by +step and the other by -step. At a step of
    // 0.25 they meet at x = 0, at -0.25 they are a whole unit apart.
    ctx.Line({-0.2f, -0.2f}, {-0.25f + step, -0.75f}, Mul(Color::Hex(0xf39c12), tint), 0.09f);
    ctx.Line({0.2f, -0.2f}, {0.25f - step, -0.75f}, Mul(Color::Hex(0xf39c12), tint), 0.09f);
    // Only the body and head take the bob. The shadow and legs are already drawn, so the feet stay
    // on the ground, and the body hides the tops of the legs.
    ctx.Push(Affine2D::Translate({0, bob}));
    ctx.Ellipse({0, 0}, {0.6f, 0.75f}, line);
    ctx.Ellipse({0, 0}, {0.55f, 0.7f}, Mul(Color::Hex(0xfdfdfd), tint));
    ctx.Ellipse({-0.42f, -0.05f}, {0.2f, 0.38f}, Mul(Color::Hex(0xe4e4e4), tint));
    ctx.Ellipse({0.42f, -0.05f}, {0.2f, 0.38f}, Mul(Color::Hex(0xe4e4e4), tint));
    // Has to follow the body, so that the head's dark rim shows against the white of the chest.
    ctx.Circle({0, 0.62f}, 0.39f, line);
    ctx.Circle({0, 0.62f}, 0.34f, Mul(Color::Hex(0xffffff), tint));
    ctx.Polygon({{-0.15f, 0.9f}, {0, 1.1f}, {0.15f, 0.9f}}, Mul(Color::Hex(0xe53935), tint));
    ctx.Polygon({{-0.1f, 0.93f}, {0.1f, 0.93f}, {0, 1.13f}}, Mul(Color::Hex(0xf9a825), tint));
    // Eyes of a pixel or two: squares draw as round as circles at that size, for less.
    ctx.Rect({-0.13f, 0.7f}, {0.09f, 0.09f}, Mul(Color::Hex(0x212121), tint));
    ctx.Rect({0.13f, 0.7f}, {0.09f, 0.09f}, Mul(Color::Hex(0x212121), tint));
    ctx.Pop();
    ctx.Pop();
}

void DrawSpeedup(DrawContext& ctx, Color tint, float) {
    float t = MotionClock(ctx);
    for (int i = 0; i < 6; ++i) {
        // Six dots 60 degrees apart on a ring of radius 1.1, turning 6 radians per unit of the
        // clock.
        float a = t * 6 + i * kPi / 3;
        Vec2 p{std::cos(a) * 1.1f, std::sin(a) * 1.1f};
        ctx.Circle(p, 0.14f, Mul(Color::Hex(0xffeb3b, 0.9f), tint));
    }
    ctx.Line({-0.9f, -1.0f}, {-0.9f, -1.7f}, Mul(Color(1, 1, 1, 0.7f), tint), 0.08f);
    ctx.Line({0.9f, -1.0f}, {0.9f, -1.7f}, Mul(Color(1, 1, 1, 0.7f), tint), 0.08f);
}

void DrawEgg(DrawContext& ctx, Color tint, float) {
    // A few pixels on screen, and hundreds of them: one fill, a shade darker than a
    // sitting egg so that it shows against the glass of the pipe.
    ctx.Ellipse({0, 0}, {0.42f, 0.54f}, Mul(Color::Hex(0xf3dcae), tint));
}

// The phase is the progress of the burst from 0 to 1. The ring grows from 0.3 to 1.0 and the rays
// reach 1.6 times its radius, so at 1 they just touch the sprite's bounds. A phase above 1 would
// draw outside them.
void DrawTapBurst(DrawContext& ctx, Color tint, float phase) {
    float r = 0.3f + 0.7f * phase;
    // The fill is fully transparent, so only the ring is visible and whatever was tapped shows
    // through.
    ctx.Circle({0, 0}, r, Color(0, 0, 0, 0), Mul(Color::Hex(0xffffff, 0.9f), tint), 0.12f);
    for (int i = 0; i < 8; ++i) {
        float a = i * kPi / 4;
        ctx.Line({std::cos(a) * r * 1.2f, std::sin(a) * r * 1.2f},
                 {std::cos(a) * r * 1.6f, std::sin(a) * r * 1.6f}, Mul(Color::Hex(0xffeb3b), tint), 0.1f);
    }
}

void DrawConfetti(DrawContext& ctx, Color tint, float) {
    // Four bits per particle, each its own colour: one emitter throws a many-coloured burst.
    static constexpr unsigned kColours[4] = {0xe53935, 0xffc107, 0x1e88e5, 0x43a047};
    static constexpr Vec2 kAt[4] = {{-0.5f, 0.3f}, {0.4f, 0.5f}, {0.3f, -0.45f}, {-0.35f, -0.4f}};
    // The tint multiplies all four colours, so an emitter needs a white tint to keep them as they
    // are; a strong colour would pull them together.
    for (int i = 0; i < 4; ++i) ctx.Rect(kAt[i], {0.42f, 0.22f}, Mul(Color::Hex(kColours[i]), tint));
}

void DrawTruck(DrawContext& ctx, Color tint, float load) {
    // Drives towards +x.
    ctx.Ellipse({0.2f, -0.15f}, {2.5f, 1.3f}, Color(0, 0, 0, 0.2f));
    ctx.Rect({-0.6f, 0}, {3.0f, 2.0f}, Mul(Color::Hex(0xf5f5f5), tint), 0.2f, kOutline, 0.08f);
    ctx.Rect({1.6f, 0}, {1.3f, 1.8f}, Mul(Color::Hex(0x1e88e5), tint), 0.3f, kOutline, 0.08f);
    ctx.Rect({1.85f, 0}, {0.5f, 1.4f}, Mul(Color::Hex(0xbbdefb), tint), 0.15f);
    for (float x : {-1.6f, 0.6f, 1.6f})
        for (float z : {-1.05f, 1.05f})
            ctx.Rect({x, z}, {0.7f, 0.25f}, Mul(Color::Hex(0x263238), tint), 0.1f);
    // The load: a pile of eggs that grows with it.
    int eggs = static_cast<int>(std::ceil(std::clamp(load, 0.0f, 1.0f) * 9));
    // Fills the bed in rows of three along the truck, then moves across it. Egg 4 is in column 1
    // of row 1, at x = -0.65 and z = 0.
    for (int i = 0; i < eggs; ++i) {
        float x = -1.6f + (i % 3) * 0.95f, z = -0.55f + (i / 3) * 0.55f;
        ctx.Ellipse({x, z}, {0.32f, 0.24f}, Mul(Color::Hex(0xfff3d6), tint), Mul(Color::Hex(0xc7a97a), tint),
                    0.04f);
    }
}

// Coordinates are relative to the depot, so world positions such as the pipe's have kDepotX or
// kDepotZ subtracted. The pipe is drawn first: its upper end at -2.6 lies inside the walls, which
// start at -3 and hide it.
void DrawDepot(DrawContext& ctx, Color tint, float) {
    // The pipe comes up from the first floor's top edge into the depot's floor.
    DrawPipe(ctx, tint, kPipeX - kDepotX, 6.75f - kDepotZ, -2.6f);
    ctx.Rect({0, 0}, {9, 6}, Mul(Color::Hex(0x8d6e63), tint), 0.3f, kOutline, 0.12f);
    ctx.Polygon({{-5, 2.5f}, {0, 5.5f}, {5, 2.5f}}, Mul(Color::Hex(0x5d4037), tint), kOutline, 0.12f);
    ctx.Rect({0, 1.0f}, {5.2f, 1.5f}, Mul(Color::Hex(0xfff8e1), tint), 0.2f, kOutline, 0.06f);
    ctx.Text("EGG DEPOT", {0, 1.0f}, 0.8f, Mul(Color::Hex(0x5d4037), tint));
    ctx.Rect({3.0f, -1.7f}, {2.4f, 2.6f}, Mul(Color::Hex(0x4e342e), tint), 0.15f);
    // The collar where the pipe comes in. It is drawn after the walls, over the place where they
    // cut the pipe off.
    ctx.Rect({kPipeX - kDepotX, -2.3f}, {1.8f, 1.0f}, Mul(Color::Hex(0x78909c), tint), 0.2f, kOutline, 0.06f);
    for (int i = 0; i < 3; ++i) {
        ctx.Rect({-1.8f + i * 1.25f, -2.1f}, {1.1f, 1.0f}, Mul(Color::Hex(0xd7a86e), tint), 0.1f, kOutline,
                 0.05f);
        ctx.Ellipse({-1.8f + i * 1.25f, -1.7f}, {0.3f, 0.22f}, Mul(Color::Hex(0xfff3d6), tint));
    }
}

void DrawRoad(DrawContext& ctx, Color tint, float) {
    ctx.Rect({0, 0}, {40, 3.6f}, Mul(Color::Hex(0x616161), tint));
    ctx.Line({-20, 1.8f}, {20, 1.8f}, Mul(Color::Hex(0x9e9e9e), tint), 0.15f);
    ctx.Line({-20, -1.8f}, {20, -1.8f}, Mul(Color::Hex(0x9e9e9e), tint), 0.15f);
    // Dashes start at -19 and step by 3, so the last is centred on 17 and ends at 17.7, inside the
    // road. That makes 13 dashes.
    for (float x = -19; x < 20; x += 3)
        ctx.Rect({x, 0}, {1.4f, 0.18f}, Mul(Color::Hex(0xfff59d), tint));
}

void DrawMarket(DrawContext& ctx, Color tint, float) {
    ctx.Rect({0, 0}, {1.2f, 7}, Mul(Color::Hex(0x43a047), tint), 0.3f, kOutline, 0.1f);
    // Stripes at -2.6, -0.85, 0.9 and 2.65 stay within the stall, which ends at 3.5 either way.
    for (int i = 0; i < 4; ++i)
        ctx.Rect({0, -2.6f + i * 1.75f}, {1.25f, 0.8f}, Mul(Color::Hex(0xfafafa), tint), 0.1f);
    ctx.Circle({0, 4.2f}, 1.0f, Mul(Color::Hex(0xffca28), tint), kOutline, 0.1f);
    ctx.Text("$", {0, 4.2f}, 1.3f, Mul(Color::Hex(0x5d4037), tint));
}

void DrawArrow(DrawContext& ctx, Color tint, float) {
    // Swings 0.25 up and down. At the top of the swing the tip is at 1.35, just under the upper
    // bound of 1.4 set in Arrow().
    float bob = std::sin(MotionClock(ctx) * 5) * 0.25f;
    ctx.Push(Affine2D::Translate({0, bob}));
    ctx.Polygon({{0, 1.1f},
                 {0.9f, 0.1f},
                 {0.35f, 0.1f},
                 {0.35f, -0.9f},
                 {-0.35f, -0.9f},
                 {-0.35f, 0.1f},
                 {-0.9f, 0.1f}},
                Mul(Color::Hex(0x43e046), tint), Mul(Color::Hex(0x1b5e20), tint), 0.1f);
    ctx.Pop();
}

void DrawUpgradeButton(DrawContext& ctx, Color tint, float) {
    ctx.Circle({0, -0.12f}, 1.5f, Color(0, 0, 0, 0.25f));
    ctx.Circle({0, 0}, 1.5f, Mul(Color::Hex(0x2e7d32), tint), Mul(Color::Hex(0x1b5e20), tint), 0.12f);
    // Raised by 0.08 on the darker disc, which leaves a rim of 0.33 at the bottom and 0.17 at the
    // top: this gives the button its depth.
    ctx.Circle({0, 0.08f}, 1.25f, Mul(Color::Hex(0x4caf50), tint));
    ctx.Polygon({{0, 0.95f},
                 {0.75f, 0.1f},
                 {0.3f, 0.1f},
                 {0.3f, -0.75f},
                 {-0.3f, -0.75f},
                 {-0.3f, 0.1f},
                 {-0.75f, 0.1f}},
                Mul(Color::Hex(0xffffff), tint));
}

// Shared base of the two wide buttons, drawn before their labels. The face is smaller than the
// edge plate and 0.12 higher, so the edge shows 0.32 deep below it and only 0.08 above. The
// shadow's bottom at -1.65 sets the lower bound of both sprites.
void DrawWideButton(DrawContext& ctx, Color tint, Color face, Color edge) {
    ctx.Rect({0, -0.15f}, {9, 3}, Color(0, 0, 0, 0.25f), 1.0f);
    ctx.Rect({0, 0}, {9, 3}, Mul(edge, tint), 1.0f);
    ctx.Rect({0, 0.12f}, {8.6f, 2.6f}, Mul(face, tint), 0.9f);
}

void DrawBuyFloorButton(DrawContext& ctx, Color tint, float) {
    DrawWideButton(ctx, tint, Color::Hex(0xffb300), Color::Hex(0xc17900));
    // The label sits in the upper half of the face, and the lower half stays empty.
    ctx.Text("BUY FLOOR", {0, 0.65f}, 0.9f, Mul(Color::Hex(0x4e2600), tint));
}

void DrawWatchVideoButton(DrawContext& ctx, Color tint, float) {
    DrawWideButton(ctx, tint, Color::Hex(0x8e24aa), Color::Hex(0x5e1675));
    ctx.Polygon({{-3.6f, 0.9f}, {-2.6f, 0.35f}, {-3.6f, -0.2f}}, Mul(Color::Hex(0xffffff), tint));
    // Centred at 0.6 instead of 0 to leave room for the play triangle on the left.
    ctx.Text("FREE FLOOR", {0.6f, 0.65f}, 0.8f, Mul(Color::Hex(0xffffff), tint));
}

void DrawMeadow(DrawContext& ctx, Color tint, float) {
    ctx.Rect({0, 0}, {44, 34}, Mul(Color::Hex(0x9ccc65), tint));
    // Patches scattered by remainders, the same in every frame. Patch 4 lands at x = -13.2, z =
    // 6.2 with a radius of 0.8. Centres stay within 20 by 15 of the middle and the largest radius
    // is 1.1, so no patch crosses the meadow's edge.
    for (int i = 0; i < 24; ++i) {
        float x = -20 + std::fmod(i * 11.7f, 40.0f), z = -15 + std::fmod(i * 5.3f, 30.0f);
        ctx.Circle({x, z}, 0.5f + 0.3f * (i % 3), Mul(Color::Hex(0x8bc34a), tint));
    }
}

template <void (*Draw)(DrawContext&, Color, float)> constexpr engine::VectorSprite Make(engine::Rect bounds) {
    return {bounds, Draw};
}

} // namespace

// The instance is a local static, so the returned reference stays valid for callers to keep.
// Bounds are given as left, bottom, width and height in the sprite's own units, and have to be
// changed along with the drawing.
const engine::VectorSprite& FloorGround() {
    static const engine::VectorSprite s{
        {-kFloorHalfWidth, -kFloorDepth / 2, 2 * kFloorHalfWidth, kFloorDepth}, DrawFloorGround};
    return s;
}
const engine::VectorSprite& EmptyFloor() {
    static const engine::VectorSprite s{
        {-kFloorHalfWidth, -kFloorDepth / 2, 2 * kFloorHalfWidth, kFloorDepth}, DrawEmptyFloor};
    return s;
}
// A tier out of range is clamped, so -1 gives the nest and a number past the end gives the last
// look. All tiers share one box, large enough for the widest with its silo, so an upgrade does not
// change the sprite's bounds.
const engine::VectorSprite& Hatchery(int tier) {
    static const std::array<engine::VectorSprite, kHatcheryTiers> s = {{
        {{-12, -2.6f, 13.5f, 7.6f}, DrawHatchery<0>},
        {{-12, -2.6f, 13.5f, 7.6f}, DrawHatchery<1>},
        {{-12, -2.6f, 13.5f, 7.6f}, DrawHatchery<2>},
        {{-12, -2.6f, 13.5f, 7.6f}, DrawHatchery<3>},
        {{-12, -2.6f, 13.5f, 7.6f}, DrawHatchery<4>},
        {{-12, -2.6f, 13.5f, 7.6f}, DrawHatchery<5>},
    }};
    return s[static_cast<size_t>(std::clamp(tier, 0, kHatcheryTiers - 1))];
}
const engine::VectorSprite& Chicken() {
    // These bounds are in units outside DrawChicken's scale of 1.7, so changing that scale means
    // changing them too.
    static const engine::VectorSprite s{{-1.2f, -1.6f, 2.4f, 3.6f}, DrawChicken};
    return s;
}
const engine::VectorSprite& SpeedupEffect() {
    static const engine::VectorSprite s{{-1.3f, -1.8f, 2.6f, 3.1f}, DrawSpeedup};
    return s;
}
const engine::VectorSprite& Egg() {
    static const engine::VectorSprite s{{-0.4f, -0.5f, 0.8f, 1.0f}, DrawEgg};
    return s;
}
const engine::VectorSprite& TapBurst() {
    static const engine::VectorSprite s{{-1.6f, -1.6f, 3.2f, 3.2f}, DrawTapBurst};
    return s;
}
const engine::VectorSprite& Confetti() {
    static const engine::VectorSprite s{{-0.8f, -0.8f, 1.6f, 1.6f}, DrawConfetti};
    return s;
}
const engine::VectorSprite& Truck() {
    static const engine::VectorSprite s{{-2.3f, -1.3f, 4.7f, 2.6f}, DrawTruck};
    return s;
}
const engine::VectorSprite& Depot() {
    // The bottom is the pipe's lower end as in DrawDepot, and the height is worked out so that the
    // top comes to 5.5, the roof's peak. If kDepotZ were 12, the box would start at -5.25 and be
    // 10.75 high.
    static const engine::VectorSprite s{{-5, 6.75f - kDepotZ, 10, 5.5f - (6.75f - kDepotZ)}, DrawDepot};
    return s;
}
const engine::VectorSprite& Road() {
    static const engine::VectorSprite s{{-20, -1.8f, 40, 3.6f}, DrawRoad};
    return s;
}
const engine::VectorSprite& Market() {
    static const engine::VectorSprite s{{-0.7f, -3.5f, 1.4f, 8.7f}, DrawMarket};
    return s;
}
const engine::VectorSprite& Lock() {
    // DrawLock is called without a phase, so a small lambda takes the sprite's third argument and
    // drops it.
    static const engine::VectorSprite s{{-0.5f, -0.55f, 1, 1}, [](DrawContext& ctx, Color tint, float) {
                                            DrawLock(ctx, tint);
                                        }};
    return s;
}
const engine::VectorSprite& Arrow() {
    static const engine::VectorSprite s{{-0.9f, -1.0f, 1.8f, 2.4f}, DrawArrow};
    return s;
}
const engine::VectorSprite& UpgradeButton() {
    static const engine::VectorSprite s{{-1.5f, -1.6f, 3, 3.1f}, DrawUpgradeButton};
    return s;
}
const engine::VectorSprite& BuyFloorButton() {
    static const engine::VectorSprite s{{-4.5f, -1.65f, 9, 3.15f}, DrawBuyFloorButton};
    return s;
}
const engine::VectorSprite& WatchVideoButton() {
    static const engine::VectorSprite s{{-4.5f, -1.65f, 9, 3.15f}, DrawWatchVideoButton};
    return s;
}
const engine::VectorSprite& Meadow() {
    static const engine::VectorSprite s{{-22, -17, 44, 34}, DrawMeadow};
    return s;
}

// --- interface pictures -------------------------------------------------------

void PanelPicture(DrawContext& ctx, Color tint, float, Vec2 size) {
    // Drawn in a frame scaled to the unit square: undo the scale for round corners.
    ctx.Push(Affine2D::Scale({1 / size.x, 1 / size.y}));
    // The size must be positive on both axes, because the scale above divides by it. From here on,
    // lengths are in the units of size. The shadow is the panel moved 8 down.
    ctx.Rect({size.x / 2, size.y / 2 - 8}, size, Color(0, 0, 0, 0.25f * tint.a), 48);
    ctx.Rect({size.x / 2, size.y / 2}, size, Mul(Color::Hex(0xfff8e1), tint), 48,
             Mul(Color::Hex(0x8d6e63), tint), 8);
    // The title band lies 15 below the top and 20 in from the sides. On a panel of 600 by 800 it
    // covers 20 to 580 across and 675 to 785 up.
    ctx.Rect({size.x / 2, size.y - 70}, {size.x - 40, 110}, Mul(Color::Hex(0xffb74d), tint), 36);
    ctx.Pop();
}

void RaysPicture(DrawContext& ctx, Color tint, float, Vec2) {
    float t = MotionClock(ctx);
    // Twelve rays 30 degrees apart, each 0.24 radians wide, so a little under half of the circle
    // is lit. They reach 0.5 from the centre, the edge of the unit square.
    for (int i = 0; i < 12; ++i) {
        float a = t * 0.8f + i * kPi / 6;
        Vec2 c{0.5f, 0.5f};
        Vec2 p1{c.x + std::cos(a - 0.12f) * 0.5f, c.y + std::sin(a - 0.12f) * 0.5f};
        Vec2 p2{c.x + std::cos(a + 0.12f) * 0.5f, c.y + std::sin(a + 0.12f) * 0.5f};
        ctx.Polygon({c, p1, p2}, Mul(Color::Hex(0xffee58, 0.55f), tint));
    }
}

// Here the third argument is how full the crate is, from 0 to 1, and values outside are clamped.
// As in PanelPicture, the scale is undone so that borders and corners keep their proportions.
void CratePicture(DrawContext& ctx, Color tint, float fill, Vec2 size) {
    ctx.Push(Affine2D::Scale({1 / size.x, 1 / size.y}));
    ctx.Rect({size.x / 2, size.y / 2}, size, Mul(Color::Hex(0xa1887f), tint), 16,
             Mul(Color::Hex(0x5d4037), tint), 8);
    float h = (size.y - 30) * std::clamp(fill, 0.0f, 1.0f);
    // The contents rise from 15 above the bottom: at a height of 230 and half full, h is 100 and
    // they fill 15 to 115. Below one unit nothing is drawn, so an empty crate shows no sliver.
    if (h > 1) ctx.Rect({size.x / 2, 15 + h / 2}, {size.x - 30, h}, Mul(Color::Hex(0xffe082), tint), 10);
    // Slats at a quarter, half and three quarters of the height, drawn last so that they stay
    // visible across the contents.
    for (int i = 1; i < 4; ++i)
        ctx.Line({15, size.y * i / 4}, {size.x - 15, size.y * i / 4}, Mul(Color::Hex(0x5d4037, 0.5f), tint),
                 4);
    ctx.Pop();
}

void SuperEggPicture(DrawContext& ctx, Color tint, float, Vec2) {
    ctx.Ellipse({0.5f, 0.48f}, {0.36f, 0.46f}, Mul(Color::Hex(0xffd54f), tint),
                Mul(Color::Hex(0xff8f00), tint), 0.04f);
    ctx.Ellipse({0.4f, 0.62f}, {0.1f, 0.14f}, Mul(Color(1, 1, 1, 0.8f), tint));
}

void CoinPicture(DrawContext& ctx, Color tint, float, Vec2) {
    ctx.Circle({0.5f, 0.5f}, 0.46f, Mul(Color::Hex(0xffc107), tint), Mul(Color::Hex(0xff8f00), tint), 0.05f);
    ctx.Text("$", {0.5f, 0.5f}, 0.6f, Mul(Color::Hex(0x8d5b00), tint));
}

// --- achievement pictures ------------------------------------------------------------

namespace {
// Draws a sprite centred in the unit square, scaled so that its bounds fit with a margin.
void FitSprite(DrawContext& ctx, const engine::VectorSprite& sprite, Color tint, float phase) {
    // One scale for both axes, taken from the longer side, keeps the sprite's proportions. The
    // chicken's box of 2.4 by 3.6 gets 0.86 / 3.6, about 0.239: it becomes 0.86 high, with 0.07
    // free above and below.
    const engine::Rect& b = sprite.bounds;
    const float scale = 0.86f / std::max(b.width, b.height);
    // The transform pushed last acts first on the points: the middle of the bounds moves to the
    // origin, is scaled there, and then moves to the centre of the unit square. In another order
    // the sprite would end up off centre.
    ctx.Push(Affine2D::Translate({0.5f, 0.5f}));
    ctx.Push(Affine2D::Scale({scale, scale}));
    ctx.Push(Affine2D::Translate({-(b.x + b.width / 2), -(b.y + b.height / 2)}));
    sprite.draw(ctx, tint, phase);
    ctx.Pop();
    ctx.Pop();
    ctx.Pop();
}
} // namespace

// A phase of -1 selects the standing pose.
void ChickenPicture(DrawContext& ctx, Color tint, float, Vec2) { FitSprite(ctx, Chicken(), tint, -1); }
void EggPicture(DrawContext& ctx, Color tint, float, Vec2) {
    ctx.Ellipse({0.5f, 0.48f}, {0.3f, 0.4f}, Mul(Color::Hex(0xfff3d6), tint), Mul(Color::Hex(0xc7a97a), tint), 0.04f);
}
// A phase of 1 is a full load, so all nine eggs are shown.
void TruckPicture(DrawContext& ctx, Color tint, float, Vec2) { FitSprite(ctx, Truck(), tint, 1); }
void HatcheryPicture(DrawContext& ctx, Color tint, float, Vec2) {
    FitSprite(ctx, Hatchery(kHatcheryTiers - 1), tint, 0);
}
void FloorPicture(DrawContext& ctx, Color tint, float, Vec2) {
    // A small tower: three floors under a roof.
    for (int i = 0; i < 3; ++i)
        ctx.Rect({0.5f, 0.16f + i * 0.22f}, {0.7f, 0.2f}, Mul(Color::Hex(0xe8c27a), tint), 0.03f,
                 Mul(Color::Hex(0x8d6e63), tint), 0.025f);
    // The eaves run from 0.1 to 0.9, wider than the floors, which span 0.15 to 0.85.
    ctx.Polygon({{0.1f, 0.76f}, {0.5f, 0.97f}, {0.9f, 0.76f}}, Mul(Color::Hex(0xc62828), tint),
                Mul(Color::Hex(0x5d4037), tint), 0.025f);
}
// A phase of 0.6 freezes the burst partway, with a ring of 0.72 and rays out to about 1.15.
void TapPicture(DrawContext& ctx, Color tint, float, Vec2) { FitSprite(ctx, TapBurst(), tint, 0.6f); }
void VideoPicture(DrawContext& ctx, Color tint, float, Vec2) {
    ctx.Rect({0.5f, 0.5f}, {0.9f, 0.62f}, Mul(Color::Hex(0x8e24aa), tint), 0.1f, Mul(Color::Hex(0x5e1675), tint), 0.04f);
    ctx.Polygon({{0.4f, 0.68f}, {0.66f, 0.5f}, {0.4f, 0.32f}}, Mul(Color::Hex(0xffffff), tint));
}
void StarPicture(DrawContext& ctx, Color tint, float, Vec2) {
    std::array<Vec2, 10> points; // on the stack: pictures are drawn every frame
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and turns 36 degrees per point, with even points on the outer radius
        // and odd ones on the inner. Point 0 is (0.5, 0.94) and point 1 about (0.38, 0.64), so
        // walking them in order traces the outline.
        const float a = kPi / 2 + i * kPi / 5;
        const float r = i % 2 ? 0.2f : 0.46f;
        points[static_cast<std::size_t>(i)] = {0.5f + std::cos(a) * r, 0.48f + std::sin(a) * r};
    }
    ctx.Polygon(points, Mul(Color::Hex(0xffca28), tint), Mul(Color::Hex(0xff8f00), tint), 0.04f);
}
void CalendarPicture(DrawContext& ctx, Color tint, float, Vec2) {
    ctx.Rect({0.5f, 0.46f}, {0.8f, 0.76f}, Mul(Color::Hex(0xfff8e1), tint), 0.08f, Mul(Color::Hex(0x8d6e63), tint), 0.04f);
    // The red header covers the top of the page from 0.67 up, clear of the first row of days,
    // which ends at 0.61.
    ctx.Rect({0.5f, 0.76f}, {0.8f, 0.18f}, Mul(Color::Hex(0xe53935), tint), 0.06f);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            ctx.Rect({0.22f + col * 0.186f, 0.56f - row * 0.17f}, {0.1f, 0.1f}, Mul(Color::Hex(0x8d6e63), tint), 0.02f);
}

} // namespace game::art
