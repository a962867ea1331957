// The headless scenario runner: runs the real game scene faster than real time from a
// script (see docs/scenarios.md) and prints the game's state as JSON, one object per
// `dump`. The whole script is checked before anything runs; an error names its line.
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class ScenarioRunner {
public:
    struct Result {
        bool ok = true;
        std::string error; // "line N: ..." when not ok
        std::vector<std::string> dumps;
    };
    struct Options {
        std::string plotFile; // an SVG chart of the run, when set
        bool echoDumps = false; // print each dump to stdout as it is made
    };

    ScenarioRunner();
    explicit ScenarioRunner(Options options);
    ~ScenarioRunner();

    Result Run(const std::string& script);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
