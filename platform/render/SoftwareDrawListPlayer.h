// Replays a DrawList into 32-bit XRGB pixels with the software rasterizer: a window's
// framebuffer, or plain memory so that headless runs and tests can produce pictures.
// Convex fills go as anti-aliased polygons, the rest as triangles, texts as tinted
// masks. Groups (a chicken in one pose) are drawn once into a picture of their own,
// turned to the nearest of GroupPictureCache::kTurns steps, and copied where they
// appear (to the nearest whole pixel). Nothing is allocated per frame once warmed up.
#pragma once

#include "platform/render/DrawListReplay.h"
#include "platform/render/GroupPictureCache.h"
#include "platform/render/SoftwareRasterizer.h"
#include "platform/render/TextMasks.h"

#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class SoftwareDrawListPlayer : public DrawListReplay {
public:
    // texts may be null: texts are then not drawn.
    explicit SoftwareDrawListPlayer(TextMasks* texts = nullptr);

    // The pixels the next Play draws into: rows of pitch pixels (not bytes).
    void SetTarget(uint32_t* pixels, int width, int height, int pitchPixels);

    // Draws the list into a picture of its own size, 0x00RRGGBB row by row from the top.
    void Render(const engine::DrawList& list, std::vector<uint32_t>& xrgb);

    // Draws one frame of a target that keeps its pixels between frames (a window): the
    // whole list, or, with areas, only inside them (the rest shows the previous frame).
    // The same pixels as Play; the cost differs: the list's first commands, once they
    // have stayed the same for a while (the floors behind the chickens), are drawn once
    // into a backdrop of their own and copied from there until one of them changes.
    void PlayFrame(const engine::DrawList& list, std::span<const IntRect> areas = {});
    // How many leading commands the backdrop holds (0: none), for tests and timings.
    size_t BackdropCommands() const { return m_backdropCommands; }

    const GroupPictureCache& Pictures() const { return m_pictures; }
    // The largest picture of a group kept (pixels a side): bigger groups are drawn as they come.
    static constexpr int kMaxPictureSide = 256;

    // Frames the leading commands must stay the same before they become the backdrop:
    // drawing it costs about a frame, so a run that changes every few frames (a scrolling
    // camera) is not worth one.
    static constexpr int kBackdropSettleFrames = 30;

private:
    // Keeps, builds or drops the backdrop for this frame's list.
    void UpdateBackdrop(const engine::DrawList& list);
    void CopyBackdrop(const IntRect& area);

    bool BeginFrame(const engine::DrawList& list, bool covered) override;
    void DrawShapes(ShapeTessellator& shapes) override;
    void DrawText(const engine::DrawList& list, const engine::DrawCommand& c) override;
    void ApplyClip(const IntRect* clip) override;
    bool DrawGroup(const engine::DrawList& list, size_t group, const IntRect* box) override;
    // Draws the group's commands turned to the key's step, into a picture of their own.
    const GroupPictureCache::Picture* DrawPicture(const engine::DrawList& list, size_t group,
                                                  const GroupPictureCache::Key& key);
    // Points the rasterizer back at the target, with its clip.
    void RestoreTarget();

    TextMasks* m_texts;
    SoftwareRasterizer m_rasterizer;
    uint32_t* m_pixels = nullptr;
    int m_width = 0, m_height = 0, m_pitch = 0;
    IntRect m_clip;
    bool m_clipped = false;

    std::vector<uint32_t> m_backdrop; // m_width × m_height, rows without padding
    int m_backdropWidth = 0, m_backdropHeight = 0;
    size_t m_backdropCommands = 0;
    engine::DrawList m_backdropList; // the frame the backdrop was drawn from
    engine::DrawList m_previous;     // the last frame played
    std::vector<IntRect> m_bounds;   // of each command of the frame drawn in areas
    size_t m_settledRun = 0;         // the shortest leading run seen the same in a row of frames
    int m_settledFrames = 0;

    GroupPictureCache m_pictures;
    engine::DrawList m_groupShapes;      // a group's commands turned and moved into its picture
    std::vector<engine::Vec2> m_groupPoints;
    std::vector<uint32_t> m_groupPixels; // the picture as drawn, before it is cropped
};

} // namespace platform
