// Replays a DrawList on an accelerated SDL_Renderer: shapes as batched coloured
// triangles (SDL_RenderGeometryRaw reads the tessellator's vertices in place), text as
// cached SDL2_ttf textures tinted per draw.
#pragma once

#include "platform/render/DrawListReplay.h"

#include <SDL.h>

namespace platform {

class SdlTextCache;

class SdlGeometryPlayer : public DrawListReplay {
public:
    SdlGeometryPlayer(SDL_Renderer* renderer, SdlTextCache& texts);

private:
    bool BeginFrame(const engine::DrawList& list, bool covered) override;
    void DrawShapes(ShapeTessellator& shapes) override;
    void DrawText(const engine::DrawList& list, const engine::DrawCommand& c) override;
    void ApplyClip(const IntRect* clip) override;

    SDL_Renderer* m_renderer;
    SdlTextCache& m_texts;
};

} // namespace platform
