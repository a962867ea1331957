#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cmath>

namespace platform {

using engine::DrawCommand;
using engine::DrawKind;
using engine::DrawList;

namespace {

// Grows a running box (x0, y0, x1, y1 in floats) by a command's box.
struct Box {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    void Add(float ax0, float ay0, float ax1, float ay1) {
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
    bool Empty() const { return !(x1 > x0 && y1 > y0); }
};

// Beyond a shape's outline: the anti-aliasing fringe, rounding to whole pixels.
constexpr float kMargin = 2;

Box CommandBox(const DrawList& list, const DrawCommand& c) {
    Box b;
    switch (c.kind) {
    case DrawKind::Rect:
    case DrawKind::Ellipse: {
        // Half the diagonal holds the shape at any rotation.
        const float r = 0.5f * std::sqrt(c.w * c.w + c.h * c.h) + c.strokeWidth + kMargin;
        b.Add(c.x - r, c.y - r, c.x + r, c.y + r);
        break;
    }
    case DrawKind::Polygon:
    case DrawKind::Polyline: {
        const float grow = c.strokeWidth * 1.5f + kMargin; // thick joints reach out by their miter
        for (engine::Vec2 p : list.Points(c))
            b.Add(p.x - grow, p.y - grow, p.x + grow, p.y + grow);
        break;
    }
    case DrawKind::Text: {
        const std::string_view text = list.TextOf(c);
        const float em = std::max(c.fontSize, 1.0f);
        // Wider than any line of DejaVu Sans (bold capitals included) of that many bytes.
        const float oneLine = em * 1.1f * static_cast<float>(text.size());
        float width = oneLine, lines = 1 + static_cast<float>(std::count(text.begin(), text.end(), '\n'));
        if (c.w > 0 && oneLine > c.w) {
            width = c.w + em;
            lines += std::ceil(oneLine / c.w);
        }
        const float height = lines * em * 1.4f;
        // However it is aligned and turned, the label lies within this distance of its point.
        const float r = std::sqrt(width * width + height * height) + kMargin;
        b.Add(c.x - r, c.y - r, c.x + r, c.y + r);
        break;
    }
    case DrawKind::PushClip:
    case DrawKind::PopClip:
        break;
    }
    return b;
}

} // namespace

IntRect FrameDamage::Bounds(const DrawList& list, const DrawCommand& c) {
    const Box b = CommandBox(list, c);
    if (b.Empty() || !std::isfinite(b.x0 + b.y0 + b.x1 + b.y1)) return {};
    const float limit = 1e7f;
    const int x0 = static_cast<int>(std::floor(std::clamp(b.x0, -limit, limit)));
    const int y0 = static_cast<int>(std::floor(std::clamp(b.y0, -limit, limit)));
    const int x1 = static_cast<int>(std::ceil(std::clamp(b.x1, -limit, limit)));
    const int y1 = static_cast<int>(std::ceil(std::clamp(b.y1, -limit, limit)));
    return {x0, y0, x1 - x0, y1 - y0};
}

bool FrameDamage::SameCommand(const DrawList& a, const DrawCommand& ca, const DrawList& b, const DrawCommand& cb) {
    if (ca.kind != cb.kind || ca.hAlign != cb.hAlign || ca.vAlign != cb.vAlign || ca.bold != cb.bold ||
        ca.fill != cb.fill || ca.stroke != cb.stroke || ca.strokeWidth != cb.strokeWidth || ca.x != cb.x ||
        ca.y != cb.y || ca.w != cb.w || ca.h != cb.h || ca.rotation != cb.rotation || ca.radius != cb.radius ||
        ca.fontSize != cb.fontSize || ca.count != cb.count)
        return false;
    switch (ca.kind) {
    case DrawKind::Polygon:
    case DrawKind::Polyline: {
        const auto pa = a.Points(ca), pb = b.Points(cb);
        return std::equal(pa.begin(), pa.end(), pb.begin(), pb.end(),
                          [](engine::Vec2 p, engine::Vec2 q) { return p.x == q.x && p.y == q.y; });
    }
    case DrawKind::Text:
        return a.TextOf(ca) == b.TextOf(cb);
    default:
        return true;
    }
}

namespace {

// Calls add(box) for the pixel box of each command that differs, on either side; false
// when the lists do not line up (then everything changed).
template <class Add> bool ForEachChange(const DrawList& before, const DrawList& after, Add&& add) {
    const auto& a = before.Commands();
    const auto& b = after.Commands();
    if (before.Width() != after.Width() || before.Height() != after.Height() || a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FrameDamage::SameCommand(before, a[i], after, b[i])) continue;
        if (b[i].kind == DrawKind::PushClip || b[i].kind == DrawKind::PopClip || a[i].kind == DrawKind::PushClip ||
            a[i].kind == DrawKind::PopClip)
            return false;
        for (const IntRect& r : {FrameDamage::Bounds(before, a[i]), FrameDamage::Bounds(after, b[i])})
            if (r.w > 0 && r.h > 0) add(r);
    }
    return true;
}

// A box cut to the screen; false when nothing of it is left.
bool OnScreen(IntRect r, int width, int height, int& x0, int& y0, int& x1, int& y1) {
    x0 = std::clamp(r.x, 0, width), y0 = std::clamp(r.y, 0, height);
    x1 = std::clamp(r.x + r.w, x0, width), y1 = std::clamp(r.y + r.h, y0, height);
    return x1 > x0 && y1 > y0;
}

} // namespace

FrameDamage::Change FrameDamage::Compare(const DrawList& before, const DrawList& after, IntRect& area) {
    std::vector<IntRect> one;
    const Change change = Compare(before, after, 1, one);
    area = one.empty() ? IntRect{0, 0, static_cast<int>(std::ceil(after.Width())),
                                 static_cast<int>(std::ceil(after.Height()))}
                       : one.front();
    return change;
}

FrameDamage::Change FrameDamage::Compare(const DrawList& before, const DrawList& after, int bands,
                                         std::vector<IntRect>& areas) {
    areas.clear();
    const int width = static_cast<int>(std::ceil(after.Width())), height = static_cast<int>(std::ceil(after.Height()));
    if (width <= 0 || height <= 0) return Change::All;
    bands = std::clamp(bands, 1, height);
    const int bandHeight = (height + bands - 1) / bands;
    // Per band, the x range and y range that changed (empty while x1 <= x0).
    struct Span {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static thread_local std::vector<Span> spans; // kept: a steady frame does not allocate
    spans.assign(static_cast<size_t>(bands), Span{});
    const bool linedUp = ForEachChange(before, after, [&](IntRect r) {
        int x0, y0, x1, y1;
        if (!OnScreen(r, width, height, x0, y0, x1, y1)) return;
        for (int band = y0 / bandHeight; band <= (y1 - 1) / bandHeight && band < bands; ++band) {
            Span& s = spans[static_cast<size_t>(band)];
            const int by0 = std::max(y0, band * bandHeight), by1 = std::min(y1, (band + 1) * bandHeight);
            if (s.x1 <= s.x0) {
                s = {x0, by0, x1, by1};
            } else {
                s.x0 = std::min(s.x0, x0), s.x1 = std::max(s.x1, x1);
                s.y0 = std::min(s.y0, by0), s.y1 = std::max(s.y1, by1);
            }
        }
    });
    if (!linedUp) return Change::All;
    long changed = 0;
    for (const Span& s : spans)
        if (s.x1 > s.x0) {
            areas.push_back({s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0});
            changed += static_cast<long>(s.x1 - s.x0) * (s.y1 - s.y0);
        }
    if (areas.empty()) return Change::None; // nothing differs, or only off screen
    // Mostly changed: one whole redraw costs less than many parts.
    if (changed * 10 > static_cast<long>(width) * height * 7) {
        areas.clear();
        return Change::All;
    }
    return Change::Area;
}

} // namespace platform
