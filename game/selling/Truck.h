// A pooled truck: carries one load from the depot along its own x axis until it
// leaves the selling wall; the wall sells the load and parks the truck again.
#pragma once

#include "engine/scene/Component.h"

namespace game {

class Depot;

class Truck : public engine::Behaviour<Truck> {
public:
    double Amount = 0;

    void SetAmount(double amount) { Amount = amount; }

    void Awake() override;
    void FixedUpdate() override;

private:
    engine::Ref<Depot> m_depot;
};

} // namespace game
