// Line breaking by the engine's own measure, which labels use to lay themselves out (a
// name pushes the income under it when it takes two lines): it must break where the back
// ends do, in any unit, or the two lines are drawn over the label below.
#include "engine/text/TextMetrics.h"

#include <gtest/gtest.h>

namespace {

TEST(TextMetrics, ALineWiderThanItsBoxBreaksWhateverTheUnits) {
    const std::string_view text = "Stage 1 - Level 300";
    for (const float size : {1.0f, 14.0f, 40.0f}) { // world units, phone pixels, interface units
        SCOPED_TRACE(size);
        const float width = engine::TextWidth(text, size, true);
        EXPECT_EQ(engine::LayoutText(text, size, true, width * 0.95f).lines, 2) << "5 % too narrow";
        const float oneLine = engine::kTextLineHeight * size;
        EXPECT_FALSE(engine::TextFits(text, size, true, {width * 0.95f, oneLine})) << "not on one line";
        EXPECT_EQ(engine::LayoutText(text, size, true, width).lines, 1) << "exactly wide enough";
        EXPECT_TRUE(engine::TextFits(text, size, true, {width, oneLine}));
    }
}

} // namespace
