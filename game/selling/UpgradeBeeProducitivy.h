// The one concrete upgrade record. Its cost, effect and application have never been
// defined: the effect text is unset, Apply does nothing, and GetCost throws
// std::logic_error("not implemented") — nothing in the game asks for it.
#pragma once
// Private to game: only its own files include this header.

#include "game/selling/Upgrade.h"

#include <string>

namespace game {

class UpgradeBeeProducitivy : public Upgrade {
public:
    const std::string& Effect() const override { return m_effect; }
    void Apply(double) override {}
    double GetCost() const override;

private:
    std::string m_effect; // never set
};

} // namespace game
