// Small interface pictures, drawn in the unit square of an image's rectangle: the gear
// of the settings button and the pointing hand of the first-time hint.
#pragma once
// Private to game: only its own files include this header.

#include "engine/render/DrawContext.h"

namespace game::art {

void GearPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void HandPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);

} // namespace game::art
