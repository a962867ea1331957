// What changed between two frames' draw lists: nothing, an area that holds every
// changed command on both sides, or the whole screen when the lists do not line up.
#include "engine/render/DrawList.h"
#include "platform/render/FrameDamage.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform::tests {
namespace {

using engine::Color;
using engine::DrawList;
using engine::Vec2;
using Change = FrameDamage::Change;

const Color kGreen{0.2f, 0.6f, 0.2f, 1};
const Color kRed{0.9f, 0.1f, 0.1f, 1};

// A screen of 200 × 100 with a background, a rectangle at x, a line and a label.
DrawList Frame(float rectX, const char* label = "$120", const std::function<void(DrawList&)>& more = {}) {
    DrawList l;
    l.SetScreenSize(200, 100);
    l.Rect({100, 50}, {200, 100}, kGreen);
    l.Rect({rectX, 30}, {10, 10}, kRed);
    const Vec2 line[] = {{10, 90}, {190, 90}};
    l.Polyline(line, kRed, 2);
    l.Text(label, {150, 20}, {0, 0}, 12, kRed);
    if (more) more(l);
    return l;
}

bool Holds(IntRect outer, float x0, float y0, float x1, float y1) {
    return outer.x <= x0 && outer.y <= y0 && outer.x + outer.w >= x1 && outer.y + outer.h >= y1;
}

TEST(FrameDamage, SameListsChangeNothingAndAMovedShapeChangesWhereItWasAndIs) {
    IntRect area;
    EXPECT_EQ(FrameDamage::Compare(Frame(40), Frame(40), area), Change::None);

    ASSERT_EQ(FrameDamage::Compare(Frame(40), Frame(60), area), Change::Area);
    EXPECT_TRUE(Holds(area, 35, 25, 65, 35)); // both places, with their soft edges
    EXPECT_FALSE(Holds(area, 0, 0, 200, 100));
    EXPECT_LT(area.x + area.w, 100); // the label and most of the line are left alone
}

TEST(FrameDamage, AChangedLabelChangesAtLeastWhereItsTextCanReach) {
    IntRect area;
    ASSERT_EQ(FrameDamage::Compare(Frame(40, "$120"), Frame(40, "$1,480"), area), Change::Area);
    // Twelve-pixel text of six characters centred at (150, 20): about 40 × 14 pixels.
    EXPECT_TRUE(Holds(area, 128, 12, 172, 28));
}

// A group whose picture the back end keeps comes without its shapes: it changes where
// the box of its picture was and is.
TEST(FrameDamage, AKeptGroupChangesWhereItsPictureWasAndIs) {
    struct KeepsAll final : engine::KeptPictures {
        bool Keeps(const engine::DrawCommand& g, float (&box)[4]) const override {
            box[0] = g.x - 8, box[1] = g.y - 6, box[2] = g.x + 8, box[3] = g.y + 6;
            return true;
        }
    } keeps;
    auto kept = [&](float x) {
        return [&keeps, x](DrawList& l) {
            l.SetKeptPictures(&keeps);
            l.EndGroup(l.BeginGroup(1, Color::White(), {x, 60}, 0.5f, 4, false));
        };
    };
    IntRect area;
    EXPECT_EQ(FrameDamage::Compare(Frame(40, "$120", kept(120)), Frame(40, "$120", kept(120)), area), Change::None);
    ASSERT_EQ(FrameDamage::Compare(Frame(40, "$120", kept(120)), Frame(40, "$120", kept(150)), area), Change::Area);
    EXPECT_TRUE(Holds(area, 112, 54, 158, 66));
    EXPECT_GT(area.x, 60); // the rectangle was left alone
}

// Lists of different lengths are lined up by the fewest commands added and taken away:
// what was added or taken away changed where it is or was, a shape lined up with one that
// moved changed in both places, and the rest (drawn in the same order) did not change.
TEST(FrameDamage, AShapeAddedOrTakenAwayChangesOnlyWhereItIsOrWas) {
    auto more = [](std::initializer_list<float> xs, float movedX) {
        return [xs, movedX](DrawList& l) {
            for (float x : xs)
                l.Ellipse({x, 60}, {8, 8}, kRed);
            l.Rect({movedX, 75}, {6, 6}, kGreen);
        };
    };
    IntRect area;
    // An egg appears among others at 120: before it, at 150, after it.
    ASSERT_EQ(FrameDamage::Compare(Frame(40, "$120", more({100, 150}, 20)),
                                   Frame(40, "$120", more({100, 120, 150}, 20)), area),
              Change::Area);
    EXPECT_TRUE(Holds(area, 115, 55, 125, 65));
    EXPECT_GT(area.x, 100); // neither the egg at 100 nor the red square and the label
    EXPECT_GT(area.y, 40);
    // One taken away at the end while the rectangle after the eggs moved.
    ASSERT_EQ(FrameDamage::Compare(Frame(40, "$120", more({100, 120, 150}, 20)),
                                   Frame(40, "$120", more({100, 120}, 30)), area),
              Change::Area);
    EXPECT_TRUE(Holds(area, 15, 70, 35, 80));
    EXPECT_TRUE(Holds(area, 145, 55, 155, 65));
    EXPECT_GT(area.y, 40); // the label and the red square above are left alone
    // A clip added or taken away changes what it holds: everything.
    auto clipped = [](DrawList& l) {
        l.PushClip({50, 50}, {20, 20});
        l.PopClip();
    };
    EXPECT_EQ(FrameDamage::Compare(Frame(40), Frame(40, "$120", clipped), area), Change::All);
    EXPECT_EQ(FrameDamage::Compare(Frame(40, "$120", clipped), Frame(40), area), Change::All);
}

TEST(FrameDamage, ListsThatDoNotLineUpChangeEverythingAndOffScreenChangesNothing) {
    struct Case {
        const char* name;
        DrawList before, after;
        Change expected;
    };
    auto clip = [](float w) { return [w](DrawList& l) { l.PushClip({50, 50}, {w, 20}); l.PopClip(); }; };
    auto far = [](float x) { return [x](DrawList& l) { l.Rect({x, 50}, {10, 10}, kRed); }; };
    const Case cases[] = {
        {"a clip changed", Frame(40, "$120", clip(20)), Frame(40, "$120", clip(30)), Change::All},
        {"most of the screen", Frame(40, "$120", far(100)),
         Frame(40, "$120", [](DrawList& l) { l.Rect({100, 50}, {190, 90}, kRed); }), Change::All},
        {"off screen only", Frame(40, "$120", far(-500)), Frame(40, "$120", far(-700)), Change::None},
    };
    for (const Case& c : cases) {
        IntRect area;
        EXPECT_EQ(FrameDamage::Compare(c.before, c.after, area), c.expected) << c.name;
    }
}

} // namespace
} // namespace platform::tests
