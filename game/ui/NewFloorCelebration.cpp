/*
 * Finds a purchase by comparing the floor count with the one stored a frame earlier, then pulses
 * the newest floor and bursts confetti over it.
 */
#include "game/ui/NewFloorCelebration.h"

#include "engine/scene/GameObject.h"
#include "game/core/GameOptions.h"
#include "game/production/Floor.h"
#include "game/production/FloorManager.h"
#include "game/ui/PurchasePulse.h"

namespace game {

void NewFloorCelebration::LateUpdate() {
    FloorManager* floors = FloorManager::Instance();
    if (!floors) return;
    // Only a rise of exactly one counts: going from 3 to 5 floors passes quietly.
    const size_t count = floors->Floors.size();
    // One more floor than last frame: bought. A reset leaves fewer, a load is the first count.
    const bool bought = m_seen && count == m_floors + 1;
    // Stored before the return below, so a purchase is celebrated in one frame only.
    m_floors = count;
    m_seen = true;
    Floor* floor = bought ? floors->Floors.back().Get() : nullptr;
    if (!floor) return;
    if (auto* pulse = floor->GetComponent<PurchasePulse>()) pulse->Pulse();
    // Reduced motion drops the confetti but not the pulse call.
    if (engine::ParticleEmitter* confetti = GameOptions::MotionReduced() ? nullptr : Confetti.Get()) {
        const engine::Vec3 at = floor->GetTransform().Position();
        confetti->GetTransform().SetPosition({at.x + 4, at.y + 1, at.z + 2});
        confetti->Emit(kConfetti);
    }
}

} // namespace game
