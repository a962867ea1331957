/*
 * Walks a draw list in order and turns it into drawing calls that the target carries out.
 * Consecutive shapes gather in m_shapes and go out as one batch; text, groups and clip changes
 * flush that batch first, so painting order and clipping stay right. m_clips holds the nested
 * clips, each already cut to the one around it, and its top entry decides what is drawn. PlayRange
 * sets up this state, runs the commands between BeginFrame and EndFrame, and clears it again.
 */
#include "platform/render/DrawListReplay.h"

#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <cmath>

namespace platform {

using engine::DrawCommand;
using engine::DrawKind;

namespace {

// Clip edges are converted to int further on, and converting NaN or infinity is undefined
// behaviour, so commands are tested here first.
bool Finite(const DrawCommand& c) {
    return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.w) && std::isfinite(c.h) &&
           std::isfinite(c.rotation) && std::isfinite(c.radius) && std::isfinite(c.fontSize) &&
           std::isfinite(c.strokeWidth);
}

} // namespace

void DrawListReplay::DrawOutlinedText(const engine::DrawList& list, const DrawCommand& c) {
    const bool outlined = c.stroke.a > 0.002f && c.strokeWidth > 0;
    if (c.fill.a <= 0.002f && !outlined) return;
    Flush(); // keep drawing order: shapes queued so far go under the text
    if (outlined) {
        // Four copies in the outline's colour, moved along the text's own axes.
        const float ax = std::cos(c.rotation) * c.strokeWidth, ay = std::sin(c.rotation) * c.strokeWidth;
        // With no rotation and a stroke width of 2 the copies move by (2,0), (-2,0), (0,2) and
        // (0,-2).
        const engine::Vec2 offsets[4] = {{ax, ay}, {-ax, -ay}, {-ay, ax}, {ay, -ax}};
        DrawCommand copy = c;
        copy.fill = c.stroke;
        copy.stroke = {0, 0, 0, 0};
        copy.strokeWidth = 0;
        for (engine::Vec2 d : offsets) {
            copy.x = c.x + d.x;
            copy.y = c.y + d.y;
            DrawText(list, copy);
        }
    }
    // The fill goes last so that it lies over the four outline copies.
    if (c.fill.a > 0.002f) DrawText(list, c);
}

DrawListReplay::DrawListReplay(bool convexFills) {
    m_clips.reserve(16);
    m_shapes.SetConvexFills(convexFills);
}

Rgba8 DrawListReplay::ToRgba8(engine::Color c) {
    // Clamping comes first because a float outside the byte range must not be converted. Adding
    // 0.5 rounds to nearest: 0.5 becomes 128 and 1 becomes 255.
    auto channel = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// Only the first command is examined. It must be an opaque, unrotated, square-cornered rectangle
// whose edges reach every side; x and y are its centre, so on an 800 by 600 list a rectangle of
// that size at (400, 300) qualifies.
bool DrawListReplay::CoversScreen(const engine::DrawList& list) {
    if (list.Commands().empty()) return false;
    const DrawCommand& c = list.Commands().front();
    return c.kind == DrawKind::Rect && c.fill.a >= 1.0f && c.rotation == 0 && c.radius <= 0 &&
           c.x - c.w / 2 <= 0 && c.y - c.h / 2 <= 0 && c.x + c.w / 2 >= list.Width() &&
           c.y + c.h / 2 >= list.Height();
}

// Gives the anchor's offset from the top left corner of a text box: a 100 by 20 text, centred both
// ways, gives (50, 10).
PointF DrawListReplay::TextPivot(const DrawCommand& c, float w, float h) {
    const float ax = c.hAlign == engine::HAlign::Left ? 0 : (c.hAlign == engine::HAlign::Center ? w / 2 : w);
    const float ay = c.vAlign == engine::VAlign::Top ? 0 : (c.vAlign == engine::VAlign::Middle ? h / 2 : h);
    return {ax, ay};
}

// Finds how many leading commands two lists share, cut back to a point where no clip is open. If
// Rect, PushClip, Rect match and the fourth differs, the result is 1: replay starting later would
// lack the clip. Lists of different sizes share nothing.
size_t DrawListReplay::LeadingRunOutsideClips(const engine::DrawList& a, const engine::DrawList& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 0;
    const auto& ca = a.Commands();
    const auto& cb = b.Commands();
    const size_t n = std::min(ca.size(), cb.size());
    size_t run = 0;
    int depth = 0;
    for (size_t i = 0; i < n && FrameDamage::SameCommand(a, ca[i], b, cb[i]); ++i) {
        if (ca[i].kind == DrawKind::PushClip) ++depth;
        if (ca[i].kind == DrawKind::PopClip && depth > 0) --depth;
        if (depth == 0) run = i + 1;
    }
    return run;
}

void DrawListReplay::Play(const engine::DrawList& list, const IntRect* limit) {
    PlayRange(list, limit, 0, list.Commands().size(), CoversScreen(list));
}

void DrawListReplay::PlayRange(const engine::DrawList& list, const IntRect* limit, size_t first, size_t end,
                               bool covered, std::span<const IntRect> bounds) {
    m_stats = {};
    m_clips.clear();
    m_shapes.Clear();
    m_limit = limit;
    if (limit) m_clips.push_back({*limit, limit->w <= 0 || limit->h <= 0}); // the outermost clip
    ApplyTopClip();
    // This is 1 with a limit and 0 without; PopClip commands stop at this depth, so a surplus one
    // cannot remove the limit.
    const size_t outer = m_clips.size();
    if (!BeginFrame(list, covered)) return;
    const auto& commands = list.Commands();
    end = std::min(end, commands.size());
    for (size_t i = first; i < end; ++i) {
        const DrawCommand& c = commands[i];
        ++m_stats.commands;
        // Shapes with a coordinate that is not a number are skipped, and so are those
        // wholly outside the limit (not even tessellated).
        bool clippedAway = (!m_clips.empty() && m_clips.back().empty) || !Finite(c);
        // Clip commands are exempt because pushes and pops must stay paired even when hidden;
        // groups have their own test below.
        if (limit && !clippedAway && c.kind != DrawKind::PushClip && c.kind != DrawKind::PopClip &&
            c.kind != DrawKind::Group) {
            // Given bounds count only when there is one entry per command. Boxes that merely touch
            // the limit's edge are outside: with a limit from 0 to 100, a box starting at 100 is
            // skipped.
            const IntRect b = bounds.size() == commands.size() ? bounds[i] : FrameDamage::Bounds(list, c);
            clippedAway = b.x >= limit->x + limit->w || b.x + b.w <= limit->x || b.y >= limit->y + limit->h ||
                          b.y + b.h <= limit->y;
        }
        switch (c.kind) {
        case DrawKind::Rect:
        case DrawKind::Ellipse:
        case DrawKind::Polygon:
        case DrawKind::Polyline:
            if (!clippedAway) AddShape(list, c);
            break;
        case DrawKind::Text:
            if (!clippedAway) DrawOutlinedText(list, c);
            break;
        case DrawKind::PushClip:
            PushClip(c);
            break;
        case DrawKind::PopClip:
            if (m_clips.size() > outer) PopClip();
            break;
        case DrawKind::Group: {
            // Its commands follow: a target that keeps pictures draws them all at once,
            // otherwise they are drawn one by one.
            const size_t last = i + c.count;
            // A group that is empty, runs past the range or sits under an empty clip is not drawn
            // as a whole; the loop simply goes on to its members.
            if (c.count == 0 || last >= end || (!m_clips.empty() && m_clips.back().empty)) break;
            IntRect box;
            if (limit) {
                // A group's own entry must enclose all its members, since the whole group is
                // skipped on this box alone.
                box = bounds.size() == commands.size() ? bounds[i] : GroupBounds(list, i);
                if (box.w <= 0 || box.h <= 0 || box.x >= limit->x + limit->w || box.x + box.w <= limit->x ||
                    box.y >= limit->y + limit->h || box.y + box.h <= limit->y) {
                    m_stats.commands += static_cast<int>(c.count);
                    i = last; // wholly outside the limit
                    break;
                }
            }
            Flush();
            if (DrawGroup(list, i, limit ? &box : nullptr)) {
                m_stats.commands += static_cast<int>(c.count);
                // The loop's increment then moves past the group: one at index 4 with 3 members
                // resumes at 8. When DrawGroup returns false, i stays put and the members follow
                // one by one.
                i = last;
            }
            break;
        }
        }
    }
    // The last batch must go out before the clips are cleared, as it was queued under them.
    Flush();
    m_clips.clear();
    m_limit = nullptr;
    ApplyTopClip();
    EndFrame();
}

IntRect DrawListReplay::GroupBounds(const engine::DrawList& list, size_t group, std::span<const IntRect> bounds) {
    const auto& commands = list.Commands();
    // The end is held to the last command, so an oversized count cannot read past the list.
    const size_t last = std::min<size_t>(group + commands[group].count, commands.size() - 1);
    IntRect box;
    for (size_t k = group + 1; k <= last; ++k)
        box = Joined(box, k < bounds.size() ? bounds[k] : FrameDamage::Bounds(list, commands[k]));
    return box;
}

void DrawListReplay::AddShape(const engine::DrawList& list, const DrawCommand& c) {
    switch (c.kind) {
    case DrawKind::Rect:
        m_shapes.Rect({c.x, c.y}, {c.w, c.h}, c.radius, c.rotation, c.fill, c.stroke, c.strokeWidth);
        break;
    case DrawKind::Ellipse:
        m_shapes.Ellipse({c.x, c.y}, {c.w, c.h}, c.rotation, c.fill, c.stroke, c.strokeWidth);
        break;
    case DrawKind::Polygon:
        m_shapes.Polygon(list.Points(c), c.fill, c.stroke, c.strokeWidth);
        break;
    case DrawKind::Polyline:
        // A polyline takes its line colour from fill, and its radius serves only as a yes or no
        // flag.
        m_shapes.Polyline(list.Points(c), c.fill, c.strokeWidth, c.radius != 0);
        break;
    default:
        break;
    }
}

// Draws just the list's shapes, ignoring its text, clip and group commands. The first flush keeps
// earlier shapes underneath.
void DrawListReplay::DrawShapesNow(const engine::DrawList& list) {
    Flush();
    for (const DrawCommand& c : list.Commands())
        if (Finite(c)) AddShape(list, c);
    Flush();
}

// Must run before anything that changes the clip or draws outside the batch. An empty batch
// returns early and is not counted.
void DrawListReplay::Flush() {
    if (m_shapes.Empty()) return;
    ++m_stats.batches;
    m_stats.vertices += static_cast<int>(m_shapes.Vertices().size());
    DrawShapes(m_shapes);
    m_shapes.Clear();
}

void DrawListReplay::PushClip(const DrawCommand& c) {
    Flush();
    if (!Finite(c) || std::abs(c.x) > 1e7f || std::abs(c.y) > 1e7f || c.w > 1e7f || c.h > 1e7f) {
        // An entry is pushed even here, so that the matching PopClip removes this one and not the
        // clip around it.
        m_clips.push_back({{0, 0, 0, 0}, true}); // nothing sensible to clip to: hide what it holds
        ApplyTopClip();
        return;
    }
    // Edges round outwards so partly covered pixels stay inside: centre 10 and width 5 span 7.5 to
    // 12.5, giving 7 to 13.
    const int x0 = static_cast<int>(std::floor(c.x - c.w / 2)),
              y0 = static_cast<int>(std::floor(c.y - c.h / 2));
    const int x1 = static_cast<int>(std::ceil(c.x + c.w / 2)),
              y1 = static_cast<int>(std::ceil(c.y + c.h / 2));
    Clip clip{{x0, y0, x1 - x0, y1 - y0}, x1 <= x0 || y1 <= y0};
    // Comparing with the top entry is enough, as it is already cut to those below. An outer span
    // of 0 to 100 and a new one of 80 to 150 leave 80 to 100; no overlap, or an empty outer clip,
    // makes this one empty too.
    if (!m_clips.empty() && !clip.empty) {
        const Clip& outer = m_clips.back();
        const int ix0 = std::max(x0, outer.rect.x), iy0 = std::max(y0, outer.rect.y);
        const int ix1 = std::min(x1, outer.rect.x + outer.rect.w), iy1 = std::min(y1, outer.rect.y + outer.rect.h);
        if (outer.empty || ix1 <= ix0 || iy1 <= iy0)
            clip.empty = true;
        else
            clip.rect = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    }
    m_clips.push_back(clip);
    ApplyTopClip();
}

void DrawListReplay::PopClip() {
    if (m_clips.empty()) return;
    // Queued shapes belong to the clip being removed, so they are drawn before it goes.
    Flush();
    m_clips.pop_back();
    ApplyTopClip();
}

void DrawListReplay::ApplyTopClip() {
    // An empty clip draws nothing: the commands under it are skipped instead.
    ApplyClip(m_clips.empty() || m_clips.back().empty ? nullptr : &m_clips.back().rect);
}

} // namespace platform
