// The background music: a synthesised loop on the music channel, started again each
// time it ends while music is on, and cut at once when the player turns music off.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace game {

class MusicPlayer : public engine::Behaviour<MusicPlayer> {
public:
    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::AudioSource> m_source;
    bool m_wasOn = false;
    bool m_pastFirstFrame = false;
};

} // namespace game
