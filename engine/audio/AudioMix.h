// The two channels a sound plays on and their gains: the player turns effects and
// music up or down separately. Applied when a source starts a clip.
#pragma once

namespace engine {

enum class AudioChannel { Effects, Music };

struct AudioMix {
    float effects = 1;
    float music = 1;
    float Gain(AudioChannel c) const { return c == AudioChannel::Music ? music : effects; }
};

} // namespace engine
