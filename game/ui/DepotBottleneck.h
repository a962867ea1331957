// Shows when the depot holds the tower back: "DEPOT FULL" while more than two truck
// loads wait, "TRUCKS TOO SLOW" while the floors make more eggs a second than the
// trucks carry away; meanwhile the depot's upgrade marker pulses. Also writes the depot
// popup's plain figures: trucks a minute and the most money a second they can bring.
#pragma once

#include "engine/render/TextMesh.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <string_view>

namespace game {

class DepotBottleneck : public engine::Behaviour<DepotBottleneck> {
public:
    engine::Ref<engine::TextMesh> Sign;
    engine::Ref<engine::Text> Figures; // in the depot popup

    enum class State { Fine, SlowTrucks, Full };
    // What holds the depot back, from the eggs waiting, one truck's load, the eggs the
    // floors make a second and those the trucks carry away a second.
    static State StateFor(double waiting, double capacity, double produced, double carried);
    static std::string_view SignText(State state);

    void Remap(const engine::CloneMap& map) override { map(Sign, Figures); }
    void Update() override;

private:
    State m_state = State::Fine;
    float m_pulse = 0;
    int32_t m_figuresLevel = -1;
    double m_figuresPrice = -1;
};

} // namespace game
