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
        // Wider than any line of DejaVu Sans (bold included) of that many bytes.
        const float oneLine = em * 0.8f * static_cast<float>(text.size());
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

FrameDamage::Change FrameDamage::Compare(const DrawList& before, const DrawList& after, IntRect& area) {
    area = {0, 0, static_cast<int>(std::ceil(after.Width())), static_cast<int>(std::ceil(after.Height()))};
    const auto& a = before.Commands();
    const auto& b = after.Commands();
    if (before.Width() != after.Width() || before.Height() != after.Height() || a.size() != b.size())
        return Change::All;
    Box changed;
    for (size_t i = 0; i < a.size(); ++i) {
        if (SameCommand(before, a[i], after, b[i])) continue;
        if (b[i].kind == DrawKind::PushClip || b[i].kind == DrawKind::PopClip || a[i].kind == DrawKind::PushClip ||
            a[i].kind == DrawKind::PopClip)
            return Change::All;
        for (const IntRect& r : {Bounds(before, a[i]), Bounds(after, b[i])})
            if (r.w > 0 && r.h > 0)
                changed.Add(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.x + r.w),
                            static_cast<float>(r.y + r.h));
    }
    if (changed.x1 < changed.x0) return Change::None; // nothing differs (or only what draws nothing)
    const int x0 = std::clamp(static_cast<int>(changed.x0), 0, area.w);
    const int y0 = std::clamp(static_cast<int>(changed.y0), 0, area.h);
    const int x1 = std::clamp(static_cast<int>(changed.x1), x0, area.w);
    const int y1 = std::clamp(static_cast<int>(changed.y1), y0, area.h);
    if (x1 <= x0 || y1 <= y0) return Change::None; // changes off screen only
    if (static_cast<long>(x1 - x0) * (y1 - y0) * 2 > static_cast<long>(area.w) * area.h) return Change::All;
    area = {x0, y0, x1 - x0, y1 - y0};
    return Change::Area;
}

} // namespace platform
