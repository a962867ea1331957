#include "game/ui/MusicPlayer.h"

#include "engine/loop/Engine.h"
#include "engine/scene/GameObject.h"
#include "game/art/Sounds.h"

namespace game {

void MusicPlayer::Awake() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source) source = &GetGameObject().AddComponent<engine::AudioSource>();
    source->SetPlayOnAwake(false);
    source->SetChannel(engine::AudioChannel::Music);
    m_source = source;
}

void MusicPlayer::Update() {
    engine::AudioSource* source = m_source.Get();
    if (!source) return;
    // The loop is synthesised when it is first played, and not in the first frame, which
    // the player waits for (its sixteen seconds take tens of milliseconds in a browser).
    if (!m_pastFirstFrame) {
        m_pastFirstFrame = true;
        return;
    }
    const bool on = GetEngine().Mix().music > 0;
    if (!on && m_wasOn) source->Stop();
    if (on && !source->IsPlaying()) {
        if (!source->Clip()) source->SetClip(&art::MusicLoop());
        source->Play();
    }
    m_wasOn = on;
}

} // namespace game
