// The game's sounds, each synthesised on its first use, so no sound files are needed.
#pragma once

#include "engine/audio/Audio.h"

#include <vector>

namespace game::art {

const engine::AudioClip& ClickSound();
const engine::AudioClip& CoinSound();
// Feedback: a purchase, a sale at the market (a till), a level reached (a short fanfare),
// a new floor, a reward collected, a video's reward, a tap refused (not enough money), a
// tap on the ground.
const engine::AudioClip& BuySound();
const engine::AudioClip& SellSound();
const engine::AudioClip& LevelUpSound();
const engine::AudioClip& NewFloorSound();
const engine::AudioClip& RewardSound();
const engine::AudioClip& VideoRewardSound();
const engine::AudioClip& RefusedSound();
const engine::AudioClip& TapSound();
// A calm loop of sixteen seconds, meant to be played low under the effects.
const engine::AudioClip& MusicLoop();
// Several clucks, one picked at random per effective tap.
const std::vector<const engine::AudioClip*>& ChickenSounds();

} // namespace game::art
