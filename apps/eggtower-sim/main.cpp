// eggtower-sim: runs a scenario script against the real game scene, headless and
// faster than real time, and prints one JSON object per `dump` (docs/scenarios.md).
//   eggtower-sim SCRIPT [--plot FILE.svg]      (SCRIPT "-" reads standard input)
#include "engine/log/Log.h"
#include "platform/headless/ScenarioRunner.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    std::string scriptPath, plot;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--plot" && i + 1 < argc) plot = argv[++i];
        else if (a == "--quiet") quiet = true;
        else if (a == "--help" || a == "-h") {
            std::cout << "usage: eggtower-sim SCRIPT [--plot FILE.svg] [--quiet]\n";
            return 0;
        } else scriptPath = a;
    }
    if (scriptPath.empty()) {
        std::cerr << "usage: eggtower-sim SCRIPT [--plot FILE.svg] [--quiet]\n";
        return 2;
    }
    std::stringstream script;
    if (scriptPath == "-") {
        script << std::cin.rdbuf();
    } else {
        std::ifstream in(scriptPath);
        if (!in) {
            std::cerr << "cannot read " << scriptPath << "\n";
            return 2;
        }
        script << in.rdbuf();
    }
    if (quiet) engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    platform::ScenarioRunner::Options options;
    options.plotFile = plot;
    options.echoDumps = true;
    platform::ScenarioRunner runner(options);
    auto result = runner.Run(script.str());
    if (!result.ok) {
        std::cerr << "eggtower-sim: " << result.error << "\n";
        return 1;
    }
    return 0;
}
