// A hatchery: the spot on a floor that chickens walk to and fill at, the point the
// floor's egg particles start from, and the lowest floor level it is used for.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

#include <cstdint>

namespace game {

class Hatchery : public engine::Behaviour<Hatchery> {
public:
    engine::Ref<engine::Transform> Destination;
    engine::Ref<engine::Transform> EggSourcePos;
    int32_t Level = 1;

    void Remap(const engine::CloneMap& map) override { map(Destination, EggSourcePos); }
};

} // namespace game
