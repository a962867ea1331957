/*
 * Each frame the trucks' carrying rate is worked out from the depot's level and capacity and
 * compared with the floors' output. The resulting state drives the sign and the marker's pulse,
 * and the same rates feed the popup's figures. The last state, level and price are kept so that
 * the texts are not rewritten every frame.
 */
#include "game/ui/DepotBottleneck.h"

#include "engine/loop/Engine.h"
#include "game/core/GameOptions.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/GameObject.h"
#include "game/core/BigNumbers.h"
#include "game/core/Economy.h"
#include "game/production/FloorManager.h"
#include "game/selling/Depot.h"

#include <cmath>
#include <string>

namespace game {

DepotBottleneck::State DepotBottleneck::StateFor(double waiting, double capacity, double produced,
                                                 double carried) {
    // Tested first, so a full depot wins over slow trucks: with loads of 100, 201 eggs waiting are
    // Full, while exactly 200 go on to the rate test.
    if (waiting > 2 * capacity) return State::Full;
    if (produced > carried) return State::SlowTrucks;
    return State::Fine;
}

std::string_view DepotBottleneck::SignText(State state) {
    switch (state) {
    case State::Full:
        return "DEPOT FULL";
    case State::SlowTrucks:
        return "TRUCKS TOO SLOW";
    case State::Fine:
        break;
    }
    return "";
}

void DepotBottleneck::Update() {
    Depot* depot = Depot::Instance();
    FloorManager* floors = FloorManager::Instance();
    if (!depot || !floors) return;
    const double capacity = depot->GetCapacity();
    const double trucksPerSecond = Economy::TruckSpawnsPerSecond(depot->Level);
    const double carried = capacity * trucksPerSecond;
    const State state = StateFor(depot->Amount, capacity, floors->TotalHoneyPerSecond(), carried);
    // The second test catches a sign that disagrees with an unchanged state, such as one that
    // already has text while the state is still the initial Fine.
    if (state != m_state || (Sign && Sign->Text().empty() != (state == State::Fine))) {
        m_state = state;
        if (Sign) Sign->SetText(SignText(state));
    }

    // The marker (shown by the depot when an upgrade is affordable) beats while it matters.
    if (engine::Transform* arrow = depot->UpgradeAvailableImage.Get()) {
        // Staying at 1 also brings a marker caught in mid-pulse back to its normal size.
        float scale = 1;
        if (state != State::Fine && !GameOptions::MotionReduced()) {
            m_pulse += GetEngine().GetTime().UnscaledDeltaTime();
            // The absolute sine keeps the scale between 1 and 1.25, with a peak about every 0.79
            // s.
            scale = 1 + 0.25f * std::abs(std::sin(m_pulse * 4));
        }
        if (arrow->LocalScale().x != scale) arrow->SetLocalScale({scale, scale, scale});
    }

    engine::Text* figures = Figures.Get();
    if (!figures || !figures->GetGameObject().ActiveInHierarchy()) return;
    // Rewritten only when the level or the price per egg moved.
    const double price = depot->GetPricePerOneEgg();
    if (depot->Level == m_figuresLevel && price == m_figuresPrice) return;
    m_figuresLevel = depot->Level;
    m_figuresPrice = price;
    // Rounded to one decimal: 0.1234 trucks a second become 7.4 a minute.
    const double perMinute = std::round(trucksPerSecond * 60 * 10) / 10;
    const double most = carried * price;
    // At the top levels the product leaves the doubles: the trucks' rate alone is still true.
    figures->SetText(std::isfinite(most) ? BigNumbers::Get(perMinute, 0) + " trucks/min, up to $" + BigNumbers::Get(most, 0) + "/s"
                                         : BigNumbers::Get(perMinute, 0) + " trucks/min");
}

} // namespace game
