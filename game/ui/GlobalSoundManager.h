// Plays one-shot sounds from a pool of audio sources, one source per sound name, all
// children of the single manager. A sound that is still playing is not restarted.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

#include <vector>

namespace game {

class GlobalSoundManager : public engine::Behaviour<GlobalSoundManager> {
public:
    // Plays sound unless it is playing already; does nothing before a manager exists.
    // The clip must outlive the scene (the pooled source keeps a pointer to it).
    static void PlaySound(const engine::AudioClip& sound, float volume, float pitch);
    static void ResetStatics();
    static GlobalSoundManager* Current();
    static const std::vector<engine::Ref<engine::AudioSource>>& SourcePool();

    void Awake() override;

private:
};

} // namespace game
