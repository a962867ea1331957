// Replays the engine's DrawList in its order: shapes go through the tessellator and
// are handed to the target in batches, texts one at a time (shapes queued before a
// text are drawn first), clip rectangles nest and an empty one hides what it holds.
// A target (a GPU renderer, a pixel buffer) derives from it and draws the batches.
#pragma once

#include "engine/render/DrawList.h"
#include "platform/render/RasterTypes.h"
#include "platform/render/ShapeTessellator.h"

#include <span>
#include <vector>

namespace platform {

class DrawListReplay {
public:
    virtual ~DrawListReplay() = default;
    DrawListReplay(const DrawListReplay&) = delete;
    DrawListReplay& operator=(const DrawListReplay&) = delete;

    // Draws the list over the target (cleared first unless the list covers it). With a
    // limit, only pixels inside it are touched: the rest keeps the previous frame.
    void Play(const engine::DrawList& list, const IntRect* limit = nullptr);
    // Draws only commands [first, end) over what the target holds (cleared first unless
    // `covered`); `first` must lie outside every clip (see LeadingRunOutsideClips).
    // `bounds`, when given, holds FrameDamage::Bounds of every command of the list, and
    // GroupBounds for a group (a frame drawn in many areas works them out once).
    void PlayRange(const engine::DrawList& list, const IntRect* limit, size_t first, size_t end, bool covered,
                   std::span<const IntRect> bounds = {});

    struct Stats {
        int commands = 0;
        int batches = 0; // batches of shapes handed to the target
        int vertices = 0;
        int texts = 0;
    };
    const Stats& LastStats() const { return m_stats; }

    static Rgba8 ToRgba8(engine::Color c);
    // The list starts with an opaque, square rectangle over the whole screen (the
    // world's background), so clearing first would be wasted.
    static bool CoversScreen(const engine::DrawList& list);
    // Where a label of w × h pixels is pinned to the command's point: its left edge,
    // centre or right edge (and top, middle or bottom), from the label's top left.
    static PointF TextPivot(const engine::DrawCommand& c, float w, float h);
    // How many of the lists' first commands are the same, cut back to a point outside
    // every clip, so that drawing can start there.
    static size_t LeadingRunOutsideClips(const engine::DrawList& a, const engine::DrawList& b);
    // The box of the commands a group holds (FrameDamage::Bounds of each, joined; taken
    // from `bounds` where it holds them).
    static IntRect GroupBounds(const engine::DrawList& list, size_t group, std::span<const IntRect> bounds = {});

protected:
    // convexFills: the target fills convex polygons itself (see ShapeTessellator).
    explicit DrawListReplay(bool convexFills);

    // Starts a frame (the clip is already the limit, if any); false when nothing can be
    // drawn now. covered: see CoversScreen.
    virtual bool BeginFrame(const engine::DrawList& list, bool covered) = 0;
    virtual void EndFrame() {}
    // Draws what the tessellator holds (it is cleared afterwards).
    virtual void DrawShapes(ShapeTessellator& shapes) = 0;
    // A text without its outline (DrawOutlinedText draws the outline's copies through it).
    virtual void DrawText(const engine::DrawList& list, const engine::DrawCommand& c) = 0;
    // Limits drawing to the rectangle (null: the whole target).
    virtual void ApplyClip(const IntRect* clip) = 0;
    // Draws the group at list.Commands()[group] and the commands it holds at once (a
    // picture it keeps), and returns true; false: they are drawn one by one instead.
    // `box`, when drawing within a limit, holds every pixel the group's commands touch:
    // nothing may be drawn outside it.
    virtual bool DrawGroup(const engine::DrawList&, size_t /*group*/, const IntRect* /*box*/) { return false; }
    // Draws the shapes of the list (other commands are ignored) at once, through
    // DrawShapes: for a target that draws a picture of its own in the middle of a frame.
    void DrawShapesNow(const engine::DrawList& list);

    Stats m_stats;

private:
    void Flush();
    // A text and, under it, its outline's copies (see engine::DrawCommand).
    void DrawOutlinedText(const engine::DrawList& list, const engine::DrawCommand& c);
    void AddShape(const engine::DrawList& list, const engine::DrawCommand& c);
    void PushClip(const engine::DrawCommand& c);
    void PopClip();
    void ApplyTopClip();

    struct Clip {
        IntRect rect;
        bool empty;
    };
    ShapeTessellator m_shapes;
    std::vector<Clip> m_clips;
    const IntRect* m_limit = nullptr; // during Play
};

} // namespace platform
