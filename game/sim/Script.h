// A scenario script (see docs/scenarios.md), checked whole before anything runs: every
// line is a known command whose arguments have the right count, type and range, and
// the commands come in an order that can run. An error names its line.
#pragma once
// Private to game/sim: only its own files include this header.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game::sim {

struct Command {
    int line = 0;
    std::string verb;
    std::vector<std::string> args; // as written
    // The numeric arguments in the order written, checked against their ranges.
    std::array<double, 2> number{};
    std::uint64_t seed = 0; // `seed`
};

struct Script {
    std::vector<Command> commands;
    std::string error; // "line N: ..." when the script cannot run

    bool Ok() const { return error.empty(); }
};

Script ParseScript(std::string_view text);

// The longest stretch of game time one command may run, in seconds (about 115 days).
inline constexpr double kMaxRunSeconds = 1e7;
// The longest time away, in seconds (about 31 years).
inline constexpr double kMaxAwaySeconds = 1e9;

} // namespace game::sim
