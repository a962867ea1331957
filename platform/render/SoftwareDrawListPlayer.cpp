/*
 * Draws a draw list into 32-bit pixels in memory, on the CPU. PlayFrame first brings the backdrop
 * (a kept picture of the list's unchanging leading commands) up to date, copies it in and replays
 * the commands after it, over the whole frame or one area at a time. The replay base calls back
 * into BeginFrame, DrawShapes, DrawText, DrawGroup and ApplyClip. Target, backdrop and group
 * pictures share one rasterizer, so code that points it elsewhere has to put target and clip back
 * before the next command. SetTarget comes before any playing.
 */
#include "platform/render/SoftwareDrawListPlayer.h"

#include "platform/render/FrameDamage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {

// texts may be null: text commands are then skipped and the rest is still drawn.
SoftwareDrawListPlayer::SoftwareDrawListPlayer(TextMasks* texts) : DrawListReplay(true), m_texts(texts) {}

// The pixels stay the caller's and must outlive the playing. The pitch counts pixels, not bytes.
void SoftwareDrawListPlayer::SetTarget(uint32_t* pixels, int width, int height, int pitchPixels) {
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_pitch = pitchPixels;
}

// The target still points into xrgb's storage after this returns, so a later PlayFrame needs its
// own SetTarget first.
void SoftwareDrawListPlayer::Render(const engine::DrawList& list, std::vector<uint32_t>& xrgb) {
    const int w = static_cast<int>(std::lround(list.Width())), h = static_cast<int>(std::lround(list.Height()));
    xrgb.assign(static_cast<size_t>(std::max(w, 0)) * static_cast<size_t>(std::max(h, 0)), 0xff000000u);
    SetTarget(xrgb.data(), w, h, w);
    Play(list);
    // Drawing works with opaque alpha in the top byte; the result has that byte zero.
    for (uint32_t& p : xrgb)
        p &= 0x00ffffffu;
}

// No areas means the whole frame. UpdateBackdrop must run first, since it decides how many leading
// commands the backdrop stands for: with 40 of 100 held, commands 40 to 99 are played.
void SoftwareDrawListPlayer::PlayFrame(const engine::DrawList& list, std::span<const IntRect> areas) {
    UpdateBackdrop(list);
    const size_t first = m_backdropCommands, end = list.Commands().size();
    if (areas.empty()) {
        if (first == 0) {
            Play(list);
            return;
        }
        // The copy fills the whole target, so the range is played as covered and nothing is
        // cleared over it.
        CopyBackdrop({0, 0, m_width, m_height});
        PlayRange(list, nullptr, first, end, true);
        return;
    }
    // Boxes of the commands drawn over the backdrop (those it holds are not drawn).
    const auto& commands = list.Commands();
    // Entries before `first` are not refreshed and may be left from an earlier frame.
    m_bounds.resize(end);
    for (size_t i = first; i < end; ++i)
        m_bounds[i] = FrameDamage::Bounds(list, commands[i]);
    // Groups hold the box of their commands, worked out from theirs.
    for (size_t i = first; i < end; ++i)
        if (commands[i].kind == engine::DrawKind::Group && commands[i].count > 0)
            m_bounds[i] = GroupBounds(list, i, m_bounds);
    for (const IntRect& area : areas) {
        if (first > 0) CopyBackdrop(area);
        // Without a backdrop, an area is cleared first unless the list itself covers the screen.
        PlayRange(list, &area, first, end, first > 0 || CoversScreen(list), m_bounds);
    }
}

// Drops a backdrop that no longer matches, then counts how long the list's start has stayed the
// same and draws a new backdrop once that has lasted kBackdropSettleFrames frames. The shortest
// run counts: runs of 50, 48 and 60 commands settle at 48.
void SoftwareDrawListPlayer::UpdateBackdrop(const engine::DrawList& list) {
    const bool sameSize = m_backdropWidth == m_width && m_backdropHeight == m_height &&
                          std::lround(list.Width()) == m_width && std::lround(list.Height()) == m_height;
    // Still good while every command it holds comes first in this list too.
    if (m_backdropCommands > 0 &&
        (!sameSize || LeadingRunOutsideClips(m_backdropList, list) < m_backdropCommands))
        m_backdropCommands = 0;
    // The shortest leading run that stayed the same over the last frames.
    const size_t run = LeadingRunOutsideClips(m_previous, list);
    // A run of fewer than two commands is not worth a backdrop and restarts the count.
    if (run < 2) {
        m_settledFrames = 0;
    } else {
        m_settledRun = m_settledFrames == 0 ? run : std::min(m_settledRun, run);
        ++m_settledFrames;
    }
    m_previous = list; // keeps its storage: no allocation in a steady frame
    // The count goes on while a backdrop is held, so when one is dropped its successor may be
    // drawn in this same call.
    if (m_backdropCommands > 0 || m_settledFrames < kBackdropSettleFrames || !m_pixels || m_width <= 0 ||
        m_height <= 0 || std::lround(list.Width()) != m_width || std::lround(list.Height()) != m_height)
        return;
    // Draw the run into the backdrop, as Play would draw it into the target.
    m_backdrop.resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height));
    // Only the pointer and pitch are swapped, the size being equal. RestoreTarget reads these
    // members too, so a group picture made during this replay returns to the backdrop, not to the
    // screen.
    uint32_t* target = m_pixels;
    const int pitch = m_pitch;
    m_pixels = m_backdrop.data();
    m_pitch = m_width;
    PlayRange(list, nullptr, 0, m_settledRun, CoversScreen(list));
    m_pixels = target;
    m_pitch = pitch;
    m_backdropWidth = m_width;
    m_backdropHeight = m_height;
    m_backdropCommands = m_settledRun;
    m_backdropList = list;
    m_settledFrames = 0;
}

// Clamping the far edge to no less than the near one makes an area off the target empty: in a
// width of 800, x = 900 and w = 20 give x0 = x1 = 800. Backdrop rows lie m_width apart, target
// rows m_pitch.
void SoftwareDrawListPlayer::CopyBackdrop(const IntRect& area) {
    const int x0 = std::clamp(area.x, 0, m_width), x1 = std::clamp(area.x + area.w, x0, m_width);
    const int y0 = std::clamp(area.y, 0, m_height), y1 = std::clamp(area.y + area.h, y0, m_height);
    for (int y = y0; y < y1; ++y)
        std::memcpy(m_pixels + static_cast<ptrdiff_t>(y) * m_pitch + x0,
                    m_backdrop.data() + static_cast<ptrdiff_t>(y) * m_width + x0,
                    static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
}

// False stops the frame when there is nothing to draw into. `covered` is the caller's word that
// all pixels will be painted, which saves the clear to opaque black.
bool SoftwareDrawListPlayer::BeginFrame(const engine::DrawList&, bool covered) {
    if (!m_pixels || m_width <= 0 || m_height <= 0) return false;
    if (m_texts) m_texts->BeginFrame();
    m_rasterizer.Begin(m_pixels, m_width, m_height, m_pitch);
    m_rasterizer.SetClip(m_clipped ? &m_clip : nullptr);
    if (!covered) m_rasterizer.Clear(0xff000000u);
    return true;
}

void SoftwareDrawListPlayer::DrawShapes(ShapeTessellator& shapes) {
    const auto& v = shapes.Vertices();
    const auto& i = shapes.Indices();
    // FinishOps closes the last run of triangles; without it those added since the last op would
    // not be drawn. `first` and `count` are points for a convex op, indices otherwise.
    for (const ShapeTessellator::Op& op : shapes.FinishOps()) {
        if (op.convex)
            m_rasterizer.FillConvexSmooth(shapes.ConvexPoints(op), op.color, op.band);
        else
            m_rasterizer.DrawTriangles(v, std::span<const int>(i.data() + op.first, static_cast<size_t>(op.count)));
    }
}

void SoftwareDrawListPlayer::DrawText(const engine::DrawList& list, const engine::DrawCommand& c) {
    TextMasks::Mask mask;
    if (!m_texts || !m_texts->MaskFor(list.TextOf(c), c.fontSize, c.bold, c.w, c.hAlign, mask)) return;
    // The pivot is worked out from the mask's size on screen, while DrawMask gets its unscaled
    // size and the scale apart.
    const PointF pivot = TextPivot(c, static_cast<float>(mask.width) * mask.scale,
                                   static_cast<float>(mask.height) * mask.scale);
    ++m_stats.texts;
    m_rasterizer.DrawMask(mask.pixels, mask.width, mask.height, mask.width, ToRgba8(c.fill), c.x, c.y, pivot.x,
                          pivot.y, mask.scale, c.rotation);
}

namespace {

// The group's commands after the frame is turned by (cos, sin) about the group's origin
// and moved so that the origin lands on `to`; false when the group holds anything but shapes.
bool TurnedShapes(const engine::DrawList& list, size_t group, float cs, float sn, engine::Vec2 to,
                  engine::DrawList& out, std::vector<engine::Vec2>& points) {
    using engine::DrawKind;
    const auto& commands = list.Commands();
    const engine::DrawCommand& g = commands[group];
    const float turn = std::atan2(sn, cs);
    // With y down a positive turn is clockwise: for cs = 0, sn = 1 a point 10 to the right of the
    // origin lands 10 below `to`.
    auto place = [&](float x, float y) {
        const float dx = x - g.x, dy = y - g.y;
        return engine::Vec2{to.x + dx * cs - dy * sn, to.y + dx * sn + dy * cs};
    };
    out.Clear();
    for (size_t i = group + 1; i <= group + g.count; ++i) {
        const engine::DrawCommand& c = commands[i];
        switch (c.kind) {
        case DrawKind::Rect:
            out.Rect(place(c.x, c.y), {c.w, c.h}, c.fill, c.radius, c.rotation + turn, c.stroke, c.strokeWidth);
            break;
        case DrawKind::Ellipse:
            out.Ellipse(place(c.x, c.y), {c.w / 2, c.h / 2}, c.fill, c.rotation + turn, c.stroke, c.strokeWidth);
            break;
        case DrawKind::Polygon:
        case DrawKind::Polyline: {
            points.clear();
            for (engine::Vec2 p : list.Points(c))
                points.push_back(place(p.x, p.y));
            // A polyline's command keeps its colour in fill and its closed flag in radius.
            if (c.kind == DrawKind::Polygon)
                out.Polygon(points, c.fill, c.stroke, c.strokeWidth);
            else
                out.Polyline(points, c.fill, c.strokeWidth, c.radius != 0);
            break;
        }
        // `out` then holds just the shapes before this one and must not be used.
        default:
            return false;
        }
    }
    return true;
}

} // namespace

// Draws the group as one cached picture; false means nothing was drawn. The picture is made for a
// turn within one quarter, and Composite adds the whole quarter turns.
bool SoftwareDrawListPlayer::DrawGroup(const engine::DrawList& list, size_t group, const IntRect* box) {
    const engine::DrawCommand& g = list.Commands()[group];
    // !(g.w > 0) also turns away NaN, and the limit on the origin keeps the rounded positions well
    // inside int.
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.rotation) || !(g.w > 0) ||
        std::abs(g.x) > 1e6f || std::abs(g.y) > 1e6f)
        return false;
    const Rgba8 tint = ToRgba8(g.fill);
    GroupPictureCache::Key key;
    // Tint and scale only tell pictures apart here: the group's commands are drawn with the
    // colours and sizes they already have. The scale is compared bit for bit.
    key.group = g.first;
    key.tint = static_cast<uint32_t>(tint.r) << 24 | static_cast<uint32_t>(tint.g) << 16 |
               static_cast<uint32_t>(tint.b) << 8 | tint.a;
    key.scale = std::bit_cast<uint32_t>(g.w);
    const uint16_t turn = GroupPictureCache::TurnOf(g.rotation);
    // kTurnsKept steps make a quarter turn. Were it 64, step 150 would be two quarters and kept
    // step 22.
    const int quarters = turn / GroupPictureCache::kTurnsKept;
    key.turn = static_cast<uint16_t>(turn % GroupPictureCache::kTurnsKept);
    key.mirrored = g.radius < 0;
    const GroupPictureCache::Picture* picture = m_pictures.Find(key);
    if (!picture) picture = DrawPicture(list, group, key);
    if (!picture) return false;
    if (box) {
        // Never beyond the group's own pixels: the frame's damage covers only those.
        const int x0 = std::max(box->x, m_clip.x), y0 = std::max(box->y, m_clip.y);
        const int x1 = std::min(box->x + box->w, m_clip.x + m_clip.w), y1 = std::min(box->y + box->h, m_clip.y + m_clip.h);
        const IntRect within{x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
        // m_clip may be left over from an earlier clip, so the intersection counts only while
        // m_clipped is set.
        m_rasterizer.SetClip(m_clipped ? &within : box);
    }
    // Where the turned picture's top left pixel lies from the origin (a pixel corner of
    // the picture, so that quarter turns keep pixels on pixels).
    const int l = picture->left, t = picture->top, w = picture->width, h = picture->height;
    // A clockwise quarter turn takes (x, y) to (-y, x), so the old bottom edge becomes the left
    // one. With l = -3, t = -5, w = 10, h = 8, one quarter gives left = 5 - 8 = -3 and top = -3.
    const int left[4] = {l, -t - h, -l - w, t}, top[4] = {t, l, -t - h, -l - w};
    m_rasterizer.Composite(m_pictures.View(*picture), static_cast<int>(std::lround(g.x)) + left[quarters],
                           static_cast<int>(std::lround(g.y)) + top[quarters], quarters);
    // Undoes the narrowing to the box, which would otherwise cut off later commands.
    if (box) RestoreTarget();
    return true;
}

// Places the shapes twice: about (0, 0) to measure them, then shifted so their box starts at pixel
// (0, 0). A box at (-12, -7) puts the origin at (12, 7). Null when the group holds other kinds, is
// empty or exceeds kMaxPictureSide.
const GroupPictureCache::Picture* SoftwareDrawListPlayer::DrawPicture(const engine::DrawList& list, size_t group,
                                                                      const GroupPictureCache::Key& key) {
    // Turned from the group's own turn to the step's, about the origin, which lands on a
    // whole pixel's corner of the picture.
    const float by = GroupPictureCache::TurnAngle(key.turn) - list.Commands()[group].rotation;
    const float cs = std::cos(by), sn = std::sin(by);
    if (!TurnedShapes(list, group, cs, sn, {0, 0}, m_groupShapes, m_groupPoints)) return nullptr;
    IntRect box;
    for (const engine::DrawCommand& c : m_groupShapes.Commands())
        box = Joined(box, FrameDamage::Bounds(m_groupShapes, c));
    const int x0 = box.x, y0 = box.y, w = box.w, h = box.h;
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
    TurnedShapes(list, group, cs, sn, {static_cast<float>(-x0), static_cast<float>(-y0)}, m_groupShapes,
                 m_groupPoints);
    // Zero is fully transparent, unlike the frame's opaque black, so the picture can be blended.
    m_groupPixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    m_rasterizer.Begin(m_groupPixels.data(), w, h, w);
    DrawShapesNow(m_groupShapes);
    // Without this the rest of the frame would be drawn into m_groupPixels.
    RestoreTarget();
    // Kept without its empty border: less to keep, less to copy.
    int cx0 = w, cy0 = h, cx1 = 0, cy1 = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (m_groupPixels[static_cast<size_t>(y) * w + x] >> 24) {
                cx0 = std::min(cx0, x), cx1 = std::max(cx1, x + 1);
                cy0 = std::min(cy0, y), cy1 = std::max(cy1, y + 1);
            }
    // The clear pixel is cached like any picture, so an invisible group is found next time instead
    // of drawn again.
    if (cx1 <= cx0) cx0 = cy0 = 0, cx1 = cy1 = 1; // nothing shows: one clear pixel
    // Left and top are kept relative to the origin: x0 = -12 with two empty columns gives -10. The
    // pitch stays w, as the cropped part still lies in the full buffer.
    return m_pictures.Add(key, x0 + cx0, y0 + cy0, cx1 - cx0, cy1 - cy0,
                          m_groupPixels.data() + static_cast<size_t>(cy0) * w + cx0, w);
}

void SoftwareDrawListPlayer::RestoreTarget() {
    m_rasterizer.Begin(m_pixels, m_width, m_height, m_pitch);
    m_rasterizer.SetClip(m_clipped ? &m_clip : nullptr);
}

void SoftwareDrawListPlayer::ApplyClip(const IntRect* clip) {
    // Also before the frame begins (the limit): kept and applied once the target is known.
    m_clipped = clip != nullptr;
    // Without a clip the old rectangle stays in m_clip, so m_clipped has to be checked before it
    // is read.
    if (clip) m_clip = *clip;
    m_rasterizer.SetClip(clip);
}

} // namespace platform
