// The state of a running game as the scenario runner prints it (docs/scenarios.md): the
// numbers of the economy, and what the player sees — popups, gauges, markers, controls,
// labels — so that a script can check any screen.
#pragma once
// Private to game/sim: only its own files include this header.

#include "engine/log/JsonLine.h"

#include <string>

namespace engine {
class DrawList;
class PreferencesStore;
} // namespace engine
namespace sdk {
class ScriptedAdNetwork;
}

namespace game {
class GameSession;
}

namespace game::sim {

class EventTally;

struct DumpSources {
    GameSession& session;
    engine::PreferencesStore& store;
    const engine::DrawList& picture; // drawn for this dump
    sdk::ScriptedAdNetwork& ads;
    EventTally& analytics;
    double time = 0;
    // Eggs since the start or the last prestige: at the start, added since, sold since.
    double eggsAtStart = 0, eggsAdded = 0, eggsSold = 0;
};

engine::Json StateDump(const std::string& tag, const DumpSources& in);

} // namespace game::sim
