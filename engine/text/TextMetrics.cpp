#include "engine/text/TextMetrics.h"

#include <algorithm>
#include <cstdint>

namespace engine {

namespace {

// Advance widths of the printable ASCII characters (space to tilde), in thousandths of
// the font size, measured from the DejaVu Sans faces.
constexpr uint16_t kRegular[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337, //
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, //
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787, //
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500, //
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612, //
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};
constexpr uint16_t kBold[95] = {
    348, 456, 521, 838, 696, 1002, 872, 306, 457, 457, 523, 838, 380, 415, 380, 365, //
    696, 696, 696, 696, 696, 696, 696, 696, 696, 696, 400, 400, 838, 838, 838, 580, //
    1000, 774, 762, 734, 830, 683, 683, 821, 837, 372, 372, 775, 637, 995, 837, 850, //
    733, 850, 770, 720, 682, 812, 774, 1103, 771, 724, 725, 457, 365, 457, 838, 500, //
    500, 675, 716, 593, 716, 678, 435, 716, 712, 343, 343, 665, 343, 1042, 712, 687, //
    716, 716, 493, 595, 478, 712, 652, 924, 645, 652, 582, 712, 365, 712, 838};
// Anything else (×, −, √, accented letters) is taken as wide as the widest signs.
constexpr uint16_t kOther = 1000;
// Hinting rounds each glyph's advance to whole pixels: at the small pixel sizes of a
// phone's labels a line comes out up to 5 % wider than its advances add up to.
constexpr float kHintingMargin = 1.06f;

// Thousandths of the font size of the character starting at text[i]; i moves past it.
uint32_t Advance(std::string_view text, size_t& i, bool bold) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
        ++i;
        if (c < 32 || c > 126) return 0;
        return (bold ? kBold : kRegular)[c - 32];
    }
    // A multi-byte UTF-8 sequence: skip its continuation bytes.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return kOther;
}

// How much wider than its box a line may be and still count as fitting it.
float Slack(float fontSize) { return 0.02f * fontSize; }

uint32_t Units(std::string_view line, bool bold) {
    uint32_t units = 0;
    for (size_t i = 0; i < line.size();) units += Advance(line, i, bold);
    return units;
}

} // namespace

float TextWidth(std::string_view line, float fontSize, bool bold) {
    return static_cast<float>(Units(line, bold)) * fontSize * kHintingMargin / 1000.0f;
}

TextBlock LayoutText(std::string_view text, float fontSize, bool bold, float wrapWidth) {
    TextBlock block;
    // A line may be a hair wider than the box before it breaks, as the back ends allow; the
    // slack follows the font size, since the units are pixels for the interface and world
    // units (a dozen pixels each) for labels in the world.
    const float limit = wrapWidth > 0 ? wrapWidth + Slack(fontSize) : 0;
    auto addLine = [&](float width) {
        ++block.lines;
        block.width = std::max(block.width, width);
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view paragraph = text.substr(start, end - start);
        const float whole = TextWidth(paragraph, fontSize, bold);
        if (limit <= 0 || whole <= limit || paragraph.find(' ') == std::string_view::npos) {
            addLine(whole);
        } else {
            // Greedy: words join the line while it stays within the limit.
            float line = -1; // no word on the line yet
            const float space = TextWidth(" ", fontSize, bold);
            size_t w = 0;
            while (w <= paragraph.size()) {
                size_t we = paragraph.find(' ', w);
                if (we == std::string_view::npos) we = paragraph.size();
                const float word = TextWidth(paragraph.substr(w, we - w), fontSize, bold);
                if (line < 0) {
                    line = word;
                } else if (line + space + word > limit) {
                    addLine(line);
                    line = word;
                } else {
                    line += space + word;
                }
                w = we + 1;
            }
            addLine(std::max(line, 0.0f));
        }
        start = end + 1;
    }
    block.height = static_cast<float>(block.lines) * kTextLineHeight * fontSize;
    return block;
}

bool TextFits(std::string_view text, float fontSize, bool bold, Vec2 box) {
    const TextBlock b = LayoutText(text, fontSize, bold, box.x);
    // Half a percent of slack on the height: a box made exactly a line high still holds it.
    return (box.x <= 0 || b.width <= box.x + Slack(fontSize)) && (box.y <= 0 || b.height <= box.y * 1.005f + 0.5f);
}

float FitFontSize(std::string_view text, float wanted, bool bold, Vec2 box, float smallest) {
    if (text.empty() || TextFits(text, wanted, bold, box)) return wanted;
    smallest = std::min(smallest, wanted);
    if (!TextFits(text, smallest, bold, box)) return smallest;
    // Fitting is not strictly monotonic (a line may break differently), so bisect for a
    // size that fits rather than the very largest.
    float lo = smallest, hi = wanted;
    for (int i = 0; i < 12 && hi - lo > 0.25f; ++i) {
        const float mid = (lo + hi) / 2;
        (TextFits(text, mid, bold, box) ? lo : hi) = mid;
    }
    return lo;
}

} // namespace engine
