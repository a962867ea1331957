// The renderer without a window: draw lists replayed into memory by the software
// rasterizer, judged against golden pictures and by the pixels along edges and clips.
// EGG_UPDATE_GOLDEN=1 rewrites the golden pictures (look at them before committing).
#include "engine/render/DrawList.h"
#include "platform/render/FrameDamage.h"
#include "platform/render/PngWriter.h"
#include "platform/render/SoftwareDrawListPlayer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace platform::tests {
namespace {

using engine::Color;
using engine::DrawList;
using engine::Vec2;

const Color kWhite{1, 1, 1, 1};
const Color kRed{0.9f, 0.2f, 0.1f, 1};
const Color kBlue{0.1f, 0.3f, 0.9f, 1};
const Color kInk{0.1f, 0.1f, 0.1f, 1};

struct Picture {
    std::vector<uint32_t> pixels; // 0x00RRGGBB
    int width = 0, height = 0;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    int Red(int x, int y) const { return static_cast<int>(At(x, y) >> 16 & 0xff); }
};

Picture Render(int width, int height, const std::function<void(DrawList&)>& draw) {
    DrawList list;
    list.SetScreenSize(static_cast<float>(width), static_cast<float>(height));
    draw(list);
    SoftwareDrawListPlayer player;
    Picture p;
    player.Render(list, p.pixels);
    p.width = width;
    p.height = height;
    return p;
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0})
        d = std::max(d, std::abs(static_cast<int>(a >> shift & 0xff) - static_cast<int>(b >> shift & 0xff)));
    return d;
}

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(EGG_SOURCE_DIR) / "tests/render/golden" / (name + ".png");
}

// Compares with the golden picture of that name: no pixel may differ by more than a
// rounding step or two (the rasterizer's float arithmetic may vary a little by compiler).
void ExpectMatchesGolden(const Picture& p, const std::string& name) {
    const std::filesystem::path path = GoldenPath(name);
    std::vector<uint8_t> rgba(p.pixels.size() * 4);
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        rgba[i * 4 + 0] = static_cast<uint8_t>(p.pixels[i] >> 16);
        rgba[i * 4 + 1] = static_cast<uint8_t>(p.pixels[i] >> 8);
        rgba[i * 4 + 2] = static_cast<uint8_t>(p.pixels[i]);
        rgba[i * 4 + 3] = 255;
    }
    if (const char* update = std::getenv("EGG_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(WritePng(path, p.width, p.height, rgba));
        return;
    }
    int w = 0, h = 0;
    std::vector<uint8_t> golden;
    ASSERT_TRUE(ReadPng(path, w, h, golden)) << "no golden picture " << path;
    ASSERT_EQ(w, p.width);
    ASSERT_EQ(h, p.height);
    int worst = 0, off = 0;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const uint32_t g = static_cast<uint32_t>(golden[i * 4]) << 16 | static_cast<uint32_t>(golden[i * 4 + 1]) << 8 |
                           golden[i * 4 + 2];
        const int d = ChannelDistance(g, p.pixels[i]);
        worst = std::max(worst, d);
        if (d > 2) ++off;
    }
    EXPECT_EQ(off, 0) << name << ": " << off << " pixels differ, by up to " << worst;
}

TEST(SoftwareRenderer, ShapesMatchTheirGoldenPictures) {
    struct Case {
        const char* name;
        std::function<void(DrawList&)> draw;
    };
    const Case cases[] = {
        {"rounded-rect-outlined",
         [](DrawList& l) { l.Rect({32, 24}, {48, 30}, kRed, 8, 0, kInk, 3); }},
        {"rotated-rect-and-ellipse",
         [](DrawList& l) {
             l.Rect({22, 24}, {26, 14}, kBlue, 0, 0.5f);
             l.Ellipse({44, 26}, {14, 9}, kRed.WithAlpha(0.6f), 0.3f, kWhite, 1.5f);
         }},
        {"concave-polygon-and-polyline",
         [](DrawList& l) {
             const Vec2 arrow[] = {{6, 20}, {34, 20}, {34, 8}, {58, 26}, {34, 44}, {34, 32}, {6, 32}};
             l.Polygon(arrow, kBlue, kWhite, 1);
             const Vec2 zigzag[] = {{4, 44}, {20, 4}, {36, 44}, {52, 4}};
             l.Polyline(zigzag, kRed.WithAlpha(0.8f), 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectMatchesGolden(Render(64, 48, [&](DrawList& l) {
                                l.Rect({32, 24}, {64, 48}, {0.2f, 0.5f, 0.25f, 1}); // the background
                                c.draw(l);
                            }),
                            c.name);
    }
}

// Along a row across a vertical edge at x = 10.5: nothing left of it, full colour right
// of it, and the pixel the edge halves at half coverage. The same on both paths a shape
// takes: convex fills (spans faded at their ends) and outlines (triangles with fringes).
TEST(SoftwareRenderer, EdgesFadeOverOnePixelCentredOnTheOutline) {
    struct Case {
        const char* name;
        std::function<void(DrawList&)> draw;
    };
    const Case cases[] = {
        {"convex fill", [](DrawList& l) { l.Rect({20.5f, 16}, {20, 40}, kWhite); }},
        {"thick line", [](DrawList& l) { l.Line({20.5f, -10}, {20.5f, 40}, kWhite, 20); }},
        {"concave fill",
         [](DrawList& l) {
             const Vec2 notch[] = {{10.5f, -4}, {30.5f, -4}, {30.5f, 40}, {20, 40}, {20, 30}, {10.5f, 30}};
             l.Polygon(notch, kWhite);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture p = Render(40, 30, c.draw);
        const int y = 15;
        EXPECT_EQ(p.Red(8, y), 0);
        EXPECT_EQ(p.Red(9, y), 0);
        EXPECT_NEAR(p.Red(10, y), 128, 24);
        EXPECT_EQ(p.Red(11, y), 255);
        EXPECT_EQ(p.Red(15, y), 255);
    }
    // A slanted edge: the pixels it crosses are shades between, rising across it.
    const Picture p = Render(40, 40, [](DrawList& l) {
        const Vec2 wedge[] = {{0, 0}, {40, 0}, {0, 40}};
        l.Polygon(wedge, kWhite);
    });
    for (int y = 5; y < 35; y += 6) {
        const int x = 39 - y; // its centre on the hypotenuse
        EXPECT_NEAR(p.Red(x, y), 128, 90) << "y " << y;
        EXPECT_EQ(p.Red(x - 3, y), 255);
        EXPECT_EQ(p.Red(x + 3, y), 0);
    }
}

TEST(SoftwareRenderer, ClipsNestAsTheirIntersectionAndAnEmptyClipHidesWhatItHolds) {
    const Picture p = Render(40, 40, [](DrawList& l) {
        l.PushClip({15, 15}, {20, 20}); // x, y in [5, 25)
        l.PushClip({25, 25}, {20, 20}); // x, y in [15, 35): together [15, 25)
        l.Rect({20, 20}, {40, 40}, kWhite);
        l.PopClip();
        l.PushClip({30, 30}, {0, 10}); // no width: hides its shapes
        l.Rect({20, 20}, {40, 40}, kRed);
        l.PopClip();
        l.PopClip();
        l.Rect({37, 37}, {6, 6}, kBlue); // all clips popped: drawn where no clip reached
    });
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 15 && x < 25 && y >= 15 && y < 25;
            const bool corner = x >= 34 && y >= 34;
            const uint32_t expected = inside ? 0xffffff : (corner ? 0x1a4de6 : 0x000000);
            ASSERT_LE(ChannelDistance(p.At(x, y), expected), 1) << "at " << x << ", " << y;
        }
}

TEST(SoftwareRenderer, ShapesWithoutFiniteCoordinatesAreSkippedAndTheRestIsDrawn) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Picture p = Render(20, 20, [&](DrawList& l) {
        l.Rect({nan, 10}, {8, 8}, kRed);
        l.Ellipse({10, 10}, {inf, 4}, kRed);
        const Vec2 bad[] = {{0, 0}, {nan, 5}, {20, 20}};
        l.Polygon(bad, kRed);
        l.Polyline(bad, kRed, 2);
        l.PushClip({nan, 0}, {10, 10});
        l.Rect({10, 10}, {20, 20}, kRed);
        l.PopClip();
        l.Rect({10, 10}, {4, 4}, kWhite);
    });
    EXPECT_EQ(p.At(10, 10), 0xffffffu);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(p.Red(x, y), p.At(x, y) & 0xff) << "a red shape was drawn at " << x << ", " << y;
}

// A window's frames drawn one after another over the pixels of the last: the still
// layers behind (a backdrop drawn once, then copied) and the moving shape over them
// give the very pixels of a fresh whole picture, before the backdrop settles, while it
// holds, after one of its layers changed and while frames are redrawn only in part.
TEST(SoftwareRenderer, FramesOverAStillBackdropShowWhatAWholePictureWould) {
    const int w = 96, h = 64;
    const int settle = SoftwareDrawListPlayer::kBackdropSettleFrames;
    const int changeAt = settle + 8, partFrom = 2 * settle + 20, frames = 3 * settle + 30;
    auto frame = [&](int f, DrawList& l) {
        l.Clear();
        l.SetScreenSize(w, h);
        l.Rect({48, 32}, {96, 64}, {0.3f, 0.6f, 0.3f, 1});
        l.Rect({30, 30}, {50, 40}, f < changeAt ? kWhite : kBlue, 6); // a layer that changes once
        l.Ellipse({60, 28}, {40, 30}, {0.9f, 0.8f, 0.2f, 0.5f});
        l.PushClip({70, 40}, {30, 20});
        l.Rect({70, 40}, {40, 30}, kInk, 0, 0.3f);
        l.PopClip();
        // Then what moves, over all of it.
        l.Ellipse({8.0f + 0.9f * static_cast<float>(f % 80), 20 + 0.4f * static_cast<float>(f % 50)}, {14, 10},
                  kRed, 0.05f * static_cast<float>(f));
        const Vec2 line[] = {{5, 60}, {20.0f + static_cast<float>(f % 60), 45}};
        l.Polyline(line, kInk, 2);
        // A bar in front, which the moving shape passes under, with a label over it; now
        // and then the bar moves too.
        l.Rect({48, 5.0f + static_cast<float>(f / 7 % 2) * 3}, {96, 14}, kBlue);
        l.Ellipse({10.0f + static_cast<float>(f % 70), 5}, {3, 3}, kWhite);
    };
    std::vector<uint32_t> window(static_cast<size_t>(w) * h, 0xff000000u);
    SoftwareDrawListPlayer player;
    DrawList list, before, whole;
    std::vector<IntRect> areas;
    std::vector<int> held;
    int parts = 0;
    for (int f = 0; f < frames; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        frame(f, list);
        player.SetTarget(window.data(), w, h, w);
        const bool part = f > partFrom && FrameDamage::Compare(before, list, 3, areas) == FrameDamage::Change::Area;
        parts += part ? 1 : 0;
        player.PlayFrame(list, part ? std::span<const IntRect>(areas) : std::span<const IntRect>());
        held.push_back(static_cast<int>(player.BackdropCommands()));
        frame(f, whole);
        Picture fresh;
        SoftwareDrawListPlayer().Render(whole, fresh.pixels);
        for (size_t i = 0; i < window.size(); ++i) {
            const int d = ChannelDistance(window[i] & 0xffffffu, fresh.pixels[i]);
            // Whole frames: the same pixels; a span cut by a redrawn area's edge steps its
            // coverage from there, a rounding step at most.
            ASSERT_LE(d, part ? 2 : 0) << "at " << i % w << ", " << i / w;
        }
        before = list;
    }
    // The backdrop holds the four layers (clip included) once they stood still long
    // enough, is dropped when one of them changes and comes back after settling again.
    EXPECT_EQ(held[settle - 2], 0);
    EXPECT_EQ(held[settle + 2], 6);
    EXPECT_EQ(held[changeAt], 0);
    EXPECT_EQ(held[changeAt + settle + 2], 6);
    EXPECT_EQ(held.back(), 6);
    EXPECT_GT(parts, 20);
}

// A small creature of the shapes a chicken is made of, in a frame turned by `turn` and
// scaled about `origin`, tinted; its beak is as long as its key says (another key, other
// shapes). Marked as a group of that key when `grouped`.
struct Creature {
    Vec2 origin;
    float turn = 0, scale = 1;
    Color tint = kWhite;
    uint32_t key = 1;
};

void DrawCreature(DrawList& l, const Creature& c, bool grouped) {
    const float cs = std::cos(c.turn) * c.scale, sn = std::sin(c.turn) * c.scale;
    auto at = [&](float x, float y) { return Vec2{c.origin.x + x * cs - y * sn, c.origin.y + x * sn + y * cs}; };
    auto tinted = [&](Color k) { return k * c.tint; };
    const size_t group = grouped ? l.BeginGroup(c.key, c.tint, c.origin, c.turn, c.scale, false) : 0;
    l.Ellipse(at(0, 0), {7 * c.scale, 9 * c.scale}, tinted(kInk), c.turn);
    l.Ellipse(at(0, 0), {6 * c.scale, 8 * c.scale}, tinted(kWhite), c.turn);
    l.Ellipse(at(0, -8), {4 * c.scale, 4 * c.scale}, tinted(kRed.WithAlpha(0.7f)), c.turn);
    const Vec2 beak[] = {at(-2, -11), at(0, -12 - static_cast<float>(c.key % 5)), at(2, -11)};
    l.Polygon(beak, tinted(kBlue));
    l.Line(at(-3, 8), at(-4, 13), tinted(kInk), 1.2f * c.scale);
    l.Rect(at(2, -9), {1.5f * c.scale, 1.5f * c.scale}, tinted(kInk), 0, c.turn);
    if (grouped) l.EndGroup(group);
}

// The worst channel difference between a list drawn by `player` (its groups from pictures
// it keeps) and the same shapes drawn one by one, and how many pixels differ by more than 8.
std::pair<int, int> GroupDifference(SoftwareDrawListPlayer& player, std::span<const Creature> creatures) {
    const int w = 120, h = 90;
    DrawList grouped, direct;
    for (DrawList* l : {&grouped, &direct}) {
        l->SetScreenSize(w, h);
        l->Rect({60, 45}, {120, 90}, {0.3f, 0.6f, 0.3f, 1});
        for (const Creature& c : creatures)
            DrawCreature(*l, c, l == &grouped);
    }
    Picture a, b;
    player.Render(grouped, a.pixels);
    SoftwareDrawListPlayer().Render(direct, b.pixels);
    int worst = 0, off = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const int d = ChannelDistance(a.pixels[i], b.pixels[i]);
        worst = std::max(worst, d);
        off += d > 8 ? 1 : 0;
    }
    return {worst, off};
}

// A group drawn from its kept picture shows what its shapes would: the same pixels but for
// rounding where the frame stands on a whole pixel and is turned by a step of the picture's
// turns; turned by quarters, the fringes differ a little (the rasterizer's edges are not
// the same across and along its rows); anywhere else, nearly the same (moved by up to half
// a pixel, turned by up to half a step). A picture kept for one key, tint or scale is never
// shown for another.
TEST(SoftwareRenderer, GroupsDrawnFromKeptPicturesShowWhatTheirShapesWould) {
    const float step = 2 * 3.14159265f / 64;
    SoftwareDrawListPlayer player;
    const Creature upright[] = {{{20, 22}, 0, 1, kWhite, 7}, {{50, 22}, 5 * step, 1, kWhite, 7},
                                {{80, 62}, 13 * step, 1, kWhite, 7}};
    auto [worst, off] = GroupDifference(player, upright);
    EXPECT_LE(worst, 3);
    const Creature turned[] = {{{20, 22}, 21 * step, 1, kWhite, 7},
                               {{50, 62}, 38 * step, 1, kWhite, 7},
                               {{80, 62}, 53 * step, 1, kWhite, 7}};
    std::tie(worst, off) = GroupDifference(player, turned);
    EXPECT_LT(off, 3 * 30) << "by up to " << worst;
    const Creature anywhere[] = {{{20.3f, 22.6f}, 0.4f, 1, kWhite, 7}, {{50.5f, 21.2f}, 2.9f, 1, kWhite, 7},
                                 {{81.7f, 60.4f}, -1.3f, 1, kWhite, 7}, {{30.2f, 64.9f}, 4.7f, 1, kWhite, 7}};
    std::tie(worst, off) = GroupDifference(player, anywhere);
    EXPECT_LT(off, 4 * 200) << "by up to " << worst;
    EXPECT_GT(player.Pictures().Pictures(), 4u);
    // The same key and turns again, with another tint, scale or key: drawn anew, never the old picture.
    const Creature changed[][2] = {
        {{{20, 22}, 0, 1, kBlue, 7}, {{80, 62}, 13 * step, 1, kRed, 7}},
        {{{40, 40}, 0, 2, kWhite, 7}, {{90, 62}, 5 * step, 1.5f, kWhite, 7}},
        {{{20, 22}, 0, 1, kWhite, 8}, {{50, 22}, 5 * step, 1, kWhite, 9}},
    };
    for (const auto& frame : changed) {
        std::tie(worst, off) = GroupDifference(player, frame);
        EXPECT_LE(worst, 3);
    }
}

TEST(PngFiles, RoundTripAndRefuseWhatTheyCannotWrite) {
    testing_support::TempFolder folder;
    const int w = 3, h = 2;
    const std::vector<uint8_t> rgba = {255, 0,   0,  255, 0,   255, 0,   255, 0,  0,  255, 255,
                                       10,  20,  30, 128, 200, 100, 50,  0,   1,  2,  3,   255};
    const auto path = folder.Path() / "sub" / "picture.png";
    ASSERT_TRUE(WritePng(path, w, h, rgba));
    int rw = 0, rh = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(ReadPng(path, rw, rh, back));
    EXPECT_EQ(rw, w);
    EXPECT_EQ(rh, h);
    EXPECT_EQ(back, rgba);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "sub" / "picture.png.partial"));

    EXPECT_TRUE(EncodePng(w, h, std::span(rgba).first(20)).empty()); // too few bytes
    EXPECT_TRUE(EncodePng(0, h, rgba).empty());
    EXPECT_FALSE(WritePng(folder.Path() / "sub" / "picture.png" / "below-a-file.png", w, h, rgba));
    EXPECT_FALSE(ReadPng(folder.Path() / "missing.png", rw, rh, back));
}

} // namespace
} // namespace platform::tests
