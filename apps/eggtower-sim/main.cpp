// eggtower-sim: runs a scenario script against the real game scene, headless and
// faster than real time, and prints one JSON object per `dump` (docs/scenarios.md).
//   eggtower-sim SCRIPT [--plot FILE.svg] [--quiet]     (SCRIPT "-" reads standard input)
// Exit status: 0 done, 1 the script or an output failed, 2 a bad command line.
#include "apps/CommandLine.h"
#include "engine/log/Log.h"
#include "game/core/Settings.h"
#include "game/sim/ScenarioRunner.h"
#include "platform/posix/SodiumAuthenticator.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The script's text, or an error line.
bool ReadScript(const std::string& path, std::string& text, std::string& error) {
    std::stringstream script;
    if (path == "-") {
        script << std::cin.rdbuf();
        text = script.str();
        return true;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "cannot read " + path + ": " +
                (std::filesystem::exists(path, ec) ? "not a regular file" : "no such file");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (in) script << in.rdbuf();
    if (!in || in.bad()) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    text = script.str();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string scriptPath;
    game::sim::ScenarioRunner::Options options;
    bool quiet = false;
    CLI::App cli("Runs a scenario script against the real game scene, headless (docs/scenarios.md)", "eggtower-sim");
    cli.add_option("SCRIPT", scriptPath, "the script, or - for standard input")->required();
    cli.add_option("--plot", options.plotFile, "write an SVG chart of the run to this file");
    cli.add_flag("--quiet", quiet, "drop the game's information lines (warnings and errors stay)");
    if (auto exitCode = apps::ParseCommandLine(cli, argc, argv)) return *exitCode;

    std::string script, error;
    if (!ReadScript(scriptPath, script, error)) {
        std::cerr << "eggtower-sim: " << error << "\n";
        return 1;
    }
    if (quiet) engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    options.echoDumps = true;
    options.timedLog = true;
    game::sim::ScenarioRunner runner(
        std::make_shared<platform::SodiumAuthenticator>(game::Settings::Get().storeKey), options);
    auto result = runner.Run(script);
    if (!result.ok) {
        std::cerr << "eggtower-sim: " << result.error << "\n";
        return 1;
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "eggtower-sim: cannot write the dumps to standard output\n";
        return 1;
    }
    return 0;
}
