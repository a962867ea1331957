// The way to the next super egg: the PRESTIGE button fills up as lifetime earnings
// approach the super eggs a restart needs, and the prestige popup says how much more
// must be earned for the next super egg and what each one adds to the price of an egg.
#pragma once

#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace game {

class PrestigeProgress : public engine::Behaviour<PrestigeProgress> {
public:
    engine::Ref<engine::Image> ButtonFill; // on the PRESTIGE button
    engine::Ref<engine::Text> Info;        // in the prestige popup

    void Remap(const engine::CloneMap& map) override;
    void Update() override;

    // The lifetime earnings at which a restart grants `superEggs` super eggs.
    static double EarningsFor(double superEggs);
    static std::string Caption(double lifetimeEarnings);

private:
    double m_earnings = -1;
    bool m_infoShown = false;
};

} // namespace game
