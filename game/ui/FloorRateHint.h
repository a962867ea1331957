// The income of a floor too slow for its own label (below one egg a second the floor's
// label stays empty): "$0.5 / s" in the same place, so that no floor looks broken.
// Empty as soon as the floor's own label shows its figure.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"

#include <string>

namespace game {

class Depot;
class Floor;

class FloorRateHint : public engine::Behaviour<FloorRateHint> {
public:
    engine::Ref<engine::TextMesh> Text;

    void Remap(const engine::CloneMap& map) override { map(Text); }
    void Awake() override;
    void Update() override;

    // The hint for a floor making eggsPerSecond at pricePerEgg: empty from one egg a second on.
    static std::string Caption(double eggsPerSecond, double pricePerEgg);

private:
    engine::Ref<Floor> m_floor;
    // The depot, looked up once (and again once it is gone), as Depot::Instance() keeps it:
    // every floor asks every frame.
    engine::Ref<Depot> m_depot;
    double m_eggs = -1;
    double m_price = -1;
};

} // namespace game
