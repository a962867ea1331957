// The game's sounds, synthesised once at start-up so no sound files are needed.
#pragma once

#include "engine/audio/Audio.h"

#include <vector>

namespace game::art {

const engine::AudioClip& ClickSound();
const engine::AudioClip& CoinSound();
// Several clucks, one picked at random per effective tap.
const std::vector<const engine::AudioClip*>& ChickenSounds();

} // namespace game::art
