// The headless scenario runner: runs the real game scene faster than real time from a
// script (see docs/scenarios.md) and gives the game's state as JSON, one object per
// `dump`. The whole script is checked before anything runs; an error names its line.
// The game runs on an engine stepped by hand, with its store in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class MessageAuthenticator;
}

namespace game::sim {

class ScenarioRunner {
public:
    struct Result {
        bool ok = true;
        std::string error; // "line N: ..." when not ok
        std::vector<std::string> dumps;
    };
    struct Options {
        std::string plotFile;   // an SVG chart of the run, when set
        bool echoDumps = false; // print each dump to stdout as it is made
        // Keep the dumps in the result; a days-long run that only reads the echo turns it off.
        bool keepDumps = true;
        // Prefix every log line with the game time of its frame, and send it to stderr.
        bool timedLog = false;
    };

    // The store's values are tagged by the authenticator, as the game's own are.
    ScenarioRunner(std::shared_ptr<const engine::MessageAuthenticator> authenticator, Options options);
    explicit ScenarioRunner(std::shared_ptr<const engine::MessageAuthenticator> authenticator)
        : ScenarioRunner(std::move(authenticator), Options()) {}
    ~ScenarioRunner();
    ScenarioRunner(ScenarioRunner&&) noexcept;
    ScenarioRunner& operator=(ScenarioRunner&&) noexcept;

    Result Run(const std::string& script);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace game::sim
