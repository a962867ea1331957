// What changed on screen between two frames' draw lists, so that a still picture is
// neither redrawn nor presented again, and a picture that changes in one place (a
// button pulsing in a popup over a paused world) is redrawn only there. Lists are
// compared command by command; the area is the union of the pixel boxes of the
// commands that differ, on either side. When the lists do not line up (commands
// added or removed, a clip changed) the whole screen has changed.
#pragma once

#include "engine/render/DrawList.h"
#include "platform/render/RasterTypes.h"

#include <vector>

namespace platform {

class FrameDamage {
public:
    enum class Change { None, Area, All };
    // The change from `before` to `after`; with Area, `area` holds the rectangle (within the screen).
    static Change Compare(const engine::DrawList& before, const engine::DrawList& after, IntRect& area);
    // The same, split into `bands` horizontal bands of the screen, each with the part of
    // it that changed: `areas` holds the bands that did (redrawn one by one, they cost
    // less than their union where changes are spread out, as chickens over floors are).
    static Change Compare(const engine::DrawList& before, const engine::DrawList& after, int bands,
                          std::vector<IntRect>& areas);
    // A box that holds every pixel the command can touch (text: estimated generously from
    // its size and length); empty for clips.
    static IntRect Bounds(const engine::DrawList& list, const engine::DrawCommand& c);
    static bool SameCommand(const engine::DrawList& a, const engine::DrawCommand& ca, const engine::DrawList& b,
                            const engine::DrawCommand& cb);
};

} // namespace platform
