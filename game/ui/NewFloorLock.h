// What the new-floor slot needs while it is locked: "Level 5 unlocks this floor" over
// "$60", in the place of the buy button until the player reaches that level.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <string>

namespace game {

class NewFloorLock : public engine::Behaviour<NewFloorLock> {
public:
    engine::Ref<engine::TextMesh> Needs; // "Level 5 unlocks this floor"
    engine::Ref<engine::TextMesh> Price; // "$60"

    void Remap(const engine::CloneMap& map) override { map(Needs, Price); }
    void Update() override;

    static std::string NeedsText(int32_t level);

private:
    int32_t m_level = -1;
    double m_price = -1;
    bool m_shown = false;
};

} // namespace game
