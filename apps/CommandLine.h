// Command-line parsing shared by the programs (CLI11): the same checks and the same
// answers everywhere. --help prints the usage and exits 0; a bad option, a bad value
// or an unknown argument prints one line naming it and exits 2. Only the programs'
// .cpp files that build a command line include CLI11 (<CLI/CLI.hpp>, several seconds of
// compiling in each file that includes it); this header only names its types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace CLI {
class App;
class Option;
class Validator;
} // namespace CLI

namespace apps {

// Nothing when the program should go on; otherwise the exit status to return.
std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv);

// A number of seconds: finite, above 0, at most `max`.
CLI::Validator PositiveSeconds(double max);

// "WIDTHxHEIGHT", each from 64 to 16384 pixels.
bool ParseSize(std::string_view text, int& width, int& height);

CLI::Option* AddSizeOption(CLI::App& cli, int& width, int& height, const std::string& description);

} // namespace apps
