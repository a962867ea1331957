// The tap on the ground: shows a particle burst at the tapped point, boosts every
// chicken close to it (on any floor) and plays one chicken sound if any was close.
#pragma once

#include "engine/audio/Audio.h"
#include "engine/input/PointerEventData.h"
#include "engine/reactive/Event.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/scene/Component.h"

#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class TouchSpeedup : public engine::Behaviour<TouchSpeedup> {
public:
    engine::Event<> Tapped; // a tap that reached the tower

    engine::Ref<engine::Collider> FloorCollider;
    // The chicken sounds (owned by the scene's sound library); one plays per effective tap.
    std::vector<const engine::AudioClip*> ChickenSounds;

    void Remap(const engine::CloneMap& map) override;
    void Awake() override;

private:
    void OnGroundClick(const engine::PointerEventData& e);
    void SpeedupNearestChickens();
    static bool IsNear(engine::Vec3 candidate, engine::Vec3 tap);

    engine::Ref<engine::ParticleEmitter> m_ps;
    // Reused by every tap, so a tap allocates only while the chickens grow in number.
    std::vector<engine::GameObject*> m_candidates;
};

} // namespace game
