/*
 * Supplies the bee upgrade's cost query, which throws instead of returning a price.
 */
#include "game/selling/UpgradeBeeProducitivy.h"

#include <stdexcept>

namespace game {

double UpgradeBeeProducitivy::GetCost() const {
    throw std::logic_error("UpgradeBeeProducitivy::GetCost is not implemented");
}

} // namespace game
