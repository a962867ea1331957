// A floor bought (with money or videos) gets a short celebration: a burst of confetti
// over it and a pulse of its outline. Floors made by a load or a reset are not bought
// and pass quietly.
#pragma once
// Private to game: only its own files include this header.

#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"

#include <cstddef>

namespace game {

class NewFloorCelebration : public engine::Behaviour<NewFloorCelebration> {
public:
    static constexpr int kConfetti = 36;

    engine::Ref<engine::ParticleEmitter> Confetti; // a world emitter, moved to the new floor

    void Remap(const engine::CloneMap& map) override { map(Confetti); }
    void LateUpdate() override;

private:
    size_t m_floors = 0;
    bool m_seen = false; // the count of the first frame is the loaded game's
};

} // namespace game
