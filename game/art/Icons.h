// Small interface pictures, drawn in the unit square of an image's rectangle: the gear
// of the settings button, the pointing hand of the first-time hint and the padlock on a
// button that cannot be pressed now.
#pragma once
// Private to game: only its own files include this header.

#include "engine/render/DrawContext.h"

namespace game::art {

void GearPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void HandPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void LockPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
// The padlock centred on the origin, about one unit high (for world sprites).
void DrawLock(engine::DrawContext& ctx, engine::Color tint);

} // namespace game::art
