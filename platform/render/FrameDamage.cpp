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
        if (c.rotation == 0) {
            // Not turned: the label hangs from its point as it is aligned (see
            // DrawListReplay::TextPivot), within that width and height.
            const float ax = c.hAlign == engine::HAlign::Left ? 0 : (c.hAlign == engine::HAlign::Center ? 0.5f : 1);
            const float ay = c.vAlign == engine::VAlign::Top ? 0 : (c.vAlign == engine::VAlign::Middle ? 0.5f : 1);
            const float x0 = c.x - ax * width, y0 = c.y - ay * height;
            b.Add(x0 - kMargin, y0 - kMargin, x0 + width + kMargin, y0 + height + kMargin);
            break;
        }
        // However it is aligned and turned, the label lies within this distance of its point.
        const float r = std::sqrt(width * width + height * height) + kMargin;
        b.Add(c.x - r, c.y - r, c.x + r, c.y + r);
        break;
    }
    case DrawKind::Group: // a kept picture covers its box; else the commands it holds have theirs
        if (c.IsKeptGroup()) b.Add(c.stroke.r - kMargin, c.stroke.g - kMargin, c.stroke.b + kMargin, c.stroke.a + kMargin);
        break;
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

// Commands that may stand for each other from one frame to the next (a chicken's body
// that moved, a label that counts up): the same kind and number of points. Clips count
// only when they are exactly the same, since they change what is drawn inside them.
bool Counterparts(const DrawList& a, const DrawCommand& ca, const DrawList& b, const DrawCommand& cb) {
    if (ca.kind != cb.kind || ca.count != cb.count) return false;
    return (ca.kind != DrawKind::PushClip && ca.kind != DrawKind::PopClip) || FrameDamage::SameCommand(a, ca, b, cb);
}

bool IsClip(const DrawCommand& c) {
    return c.kind == DrawKind::PushClip || c.kind == DrawKind::PopClip;
}

// More commands added or taken away than this between two frames: the picture is taken
// as changed everywhere (a new screen), rather than searched for longer.
constexpr int kMaxEdits = 48;

// Calls add(box) for the pixel box of each command that differs, on either side; false
// when the lists do not line up (then everything changed). The lists are lined up by the
// fewest commands added and taken away (Myers' difference of the two sequences, by
// Counterparts): an egg appearing changes only where it is, not the whole list after it.
// Commands lined up but not the same changed where they were and where they are; one
// added or taken away, where it is or was. A clip that changed in any way changes it all.
template <class Add> bool ForEachChange(const DrawList& before, const DrawList& after, Add&& add) {
    const auto& a = before.Commands();
    const auto& b = after.Commands();
    if (before.Width() != after.Width() || before.Height() != after.Height()) return false;
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    // trace[d] holds, for each diagonal k = x - y in [-kMaxEdits, kMaxEdits], the furthest x reached
    // with d - 1 edits: what the walk back needs. Kept: a steady frame does not allocate.
    constexpr int width = 2 * kMaxEdits + 3, offset = kMaxEdits + 1;
    static thread_local std::vector<int> trace;
    trace.resize(static_cast<size_t>(kMaxEdits + 1) * width);
    int edits = -1;
    static thread_local std::vector<int> current;
    current.assign(width, 0);
    for (int d = 0; d <= kMaxEdits && edits < 0; ++d) {
        std::copy(current.begin(), current.end(), trace.begin() + static_cast<ptrdiff_t>(d) * width);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && current[offset + k - 1] < current[offset + k + 1]))
                        ? current[offset + k + 1]
                        : current[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && Counterparts(before, a[x], after, b[y]))
                ++x, ++y;
            current[offset + k] = x;
            if (x >= n && y >= m) {
                edits = d;
                break;
            }
        }
    }
    if (edits < 0) return false;
    auto changed = [&](const DrawList& list, const DrawCommand& c) {
        const IntRect r = FrameDamage::Bounds(list, c);
        if (r.w > 0 && r.h > 0) add(r);
    };
    // Walk back from the end: each edit, and the run of lined-up commands before it.
    int x = n, y = m;
    for (int d = edits; d >= 0; --d) {
        const int* at = trace.data() + static_cast<ptrdiff_t>(d) * width + offset;
        const int k = x - y;
        int prevX = 0, prevY = 0;
        bool added = false;
        if (d > 0) {
            added = k == -d || (k != d && at[k - 1] < at[k + 1]);
            const int prevK = added ? k + 1 : k - 1;
            prevX = at[prevK];
            prevY = prevX - prevK;
        }
        const int snakeX = d > 0 ? (added ? prevX : prevX + 1) : 0;
        for (; x > snakeX; --x, --y) {
            const DrawCommand &ca = a[static_cast<size_t>(x - 1)], &cb = b[static_cast<size_t>(y - 1)];
            if (FrameDamage::SameCommand(before, ca, after, cb)) continue;
            if (IsClip(ca) || IsClip(cb)) return false;
            changed(before, ca);
            changed(after, cb);
        }
        if (d == 0) break;
        const DrawCommand& edited = added ? b[static_cast<size_t>(prevY)] : a[static_cast<size_t>(prevX)];
        if (IsClip(edited)) return false;
        changed(added ? after : before, edited);
        x = prevX;
        y = prevY;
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
