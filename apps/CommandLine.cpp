/*
 * Turns the outcome of a CLI11 parse into an exit status and supplies the checks for seconds and
 * sizes. CLI11 runs a check before it stores the value, so a refused text surfaces as a parse
 * error, whose message ParseCommandLine prints on one line. ParseSize serves both the check and
 * the storing of --size.
 */
#include "apps/CommandLine.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace apps {

std::optional<int> ParseCommandLine(CLI::App& cli, int argc, char** argv) {
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp derives from ParseError, so its handler has to come first; otherwise --help
        // would print as an error and return 2.
        return cli.exit(help);
    } catch (const CLI::ParseError& error) {
        std::fprintf(stderr, "%s: %s (see --help)\n", cli.get_name().c_str(), error.what());
        return 2;
    }
    return std::nullopt;
}

CLI::Validator PositiveSeconds(double max) {
    return CLI::Validator(
        [max](std::string& text) -> std::string {
            double v = 0;
            const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
            // from_chars accepts inf and nan, hence the isfinite test, and stops at the first
            // foreign character, so 5s fails the end test.
            if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v) || v <= 0 || v > max) {
                char limit[32];
                const auto end = std::to_chars(limit, limit + sizeof limit, max).ptr;
                return "needs seconds above 0 and at most " + std::string(limit, end) + ", not " + text;
            }
            return {};
        },
        "SECONDS");
}

bool ParseSize(std::string_view text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    auto whole = [](std::string_view part, int& out) {
        const auto r = std::from_chars(part.data(), part.data() + part.size(), out);
        return !part.empty() && r.ec == std::errc() && r.ptr == part.data() + part.size() && out >= 64 && out <= 16384;
    };
    // Width may already be written when the height fails: 540x10 returns false with width 540.
    return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

CLI::Option* AddSizeOption(CLI::App& cli, int& width, int& height, const std::string& description) {
    return cli
        .add_option_function<std::string>(
            "--size", [&width, &height](const std::string& text) { ParseSize(text, width, height); }, description)
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                int w = 0, h = 0;
                return ParseSize(text, w, h) ? std::string() : "needs WIDTHxHEIGHT from 64 to 16384, e.g. 540x960, not " + text;
            },
            "WxH"));
}

} // namespace apps
