// The game's pictures: vector drawings in local units, on the horizontal plane of
// the object that shows them (x to the right, z up the screen). Each is a shared
// sprite that renderers point at; a drawing's phase is its own animation input.
#pragma once

#include "engine/render/Renderer.h"

namespace game::art {

// The width (x) and depth (z) of a floor; floors are stacked `kFloorDepth` apart.
inline constexpr float kFloorHalfWidth = 18.0f;
inline constexpr float kFloorDepth = 14.0f;
// Number of hatchery looks (one per threshold of the scene).
inline constexpr int kHatcheryTiers = 6;
// The egg pipe that runs up the left edge of every floor to the depot (floor x), and
// the height (floor z) where the chute from the hatchery joins it.
inline constexpr float kPipeX = -16.4f;
inline constexpr float kChuteZ = 0.9f;
// Where the depot stands (world x, z); its pipe comes down to the first floor.
inline constexpr float kDepotX = -12.9f;
inline constexpr float kDepotZ = 16.0f;

const engine::VectorSprite& FloorGround();
const engine::VectorSprite& EmptyFloor();
const engine::VectorSprite& Hatchery(int tier);
const engine::VectorSprite& Chicken(); // phase: walk cycle (radians); negative = standing
const engine::VectorSprite& SpeedupEffect();
const engine::VectorSprite& Egg();
const engine::VectorSprite& TapBurst();
const engine::VectorSprite& Confetti(); // a few paper bits of the party colours
const engine::VectorSprite& Truck(); // phase: load 0..1
const engine::VectorSprite& Depot(); // with its pipe down to the floors
const engine::VectorSprite& Road();
const engine::VectorSprite& Market();
const engine::VectorSprite& Arrow();
// The padlock of a world button that cannot be pressed now (one unit across).
const engine::VectorSprite& Lock();
const engine::VectorSprite& UpgradeButton();
const engine::VectorSprite& BuyFloorButton();
const engine::VectorSprite& WatchVideoButton();
const engine::VectorSprite& Meadow();

// Interface pictures, drawn in the unit square of an image's rectangle.
void PanelPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void RaysPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void CratePicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void SuperEggPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void CoinPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);

// The achievements' pictures: the game's drawings fitted into the unit square.
void ChickenPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void EggPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void TruckPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void HatcheryPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void FloorPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void TapPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void VideoPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void StarPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);
void CalendarPicture(engine::DrawContext& ctx, engine::Color tint, float fill, engine::Vec2 size);

} // namespace game::art
