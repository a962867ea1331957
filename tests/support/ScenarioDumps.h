// Helpers for tests that run scripts through the scenario runner and read its dumps.
#pragma once

#include "game/sim/ScenarioRunner.h"
#include "platform/posix/SodiumAuthenticator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

using nlohmann::json;

inline game::sim::ScenarioRunner MakeRunner(game::sim::ScenarioRunner::Options options = game::sim::ScenarioRunner::Options()) {
    return game::sim::ScenarioRunner(std::make_shared<platform::SodiumAuthenticator>("headless"), std::move(options));
}

// Runs a script; a failure is a test failure unless the caller asks for the error.
inline std::vector<json> RunScript(const std::string& script, std::string* error = nullptr) {
    auto runner = MakeRunner();
    auto result = runner.Run(script);
    if (error) *error = result.error;
    EXPECT_TRUE(result.ok || error) << result.error;
    std::vector<json> dumps;
    for (const auto& d : result.dumps) dumps.push_back(json::parse(d));
    return dumps;
}

// Whether a dump's labels on screen include this text.
inline bool HasLabel(const json& dump, const std::string& text) {
    for (const auto& l : dump["labels"])
        if (l == text) return true;
    return false;
}

// Eggs produced = eggs in the depot + on the road + sold.
inline void ExpectEggsConserved(const json& d) {
    double produced = d["eggsProduced"], inDepot = d["eggsInDepot"], onRoad = d["eggsOnRoad"], sold = d["eggsSold"];
    EXPECT_NEAR(produced, inDepot + onRoad + sold, 1e-6 * std::max(1.0, produced)) << "at t=" << d["time"];
}

} // namespace testing_support
