/*
 * Declares the command line with CLI11 and writes each value straight into the caller's options,
 * so whatever is not given keeps the default it came with. Checks are attached to the options
 * themselves, which lets a bad value be reported during parsing, before a window or store exists.
 */
#include "apps/eggtower/DesktopOptions.h"

#include "apps/CommandLine.h"
#include "platform/sdlrenderer/SdlRendererChoice.h"

#include <CLI/CLI.hpp>

#include <string>

namespace eggtower {

std::optional<int> ParseDesktopOptions(int argc, char** argv, platform::SdlApp::Options& o) {
    CLI::App cli("Egg Tower, the desktop game", "eggtower");
    apps::AddSizeOption(cli, o.window.width, o.window.height, "window size in points (default 540x960)");
    auto* frames = cli.add_option("--frames", o.frames, "run N frames, then quit")->check(CLI::Range(1, 1'000'000'000));
    // CLI11 refuses --screenshot without --frames, because only a run of fixed length has a last
    // frame to save.
    cli.add_option("--screenshot", o.screenshotPath, "with --frames: save the last frame as a PNG")->needs(frames);
    cli.add_option("--fixed-delta", o.fixedDelta, "advance every frame by S seconds, unpaced")
        ->check(apps::PositiveSeconds(1.0));
    // CLI11 runs the check before this callback, so the result is dereferenced untested. A word
    // added to the list below must also be known to ParseRendererPreference.
    cli.add_option_function<std::string>(
           "--renderer",
           [&o](const std::string& word) { o.window.renderer = *platform::ParseRendererPreference(word); },
           "auto (default: chosen by measuring the machine), software or gpu")
        ->check(CLI::IsMember({"auto", "software", "gpu"}));
    cli.add_flag_callback(
        "--software", [&o] { o.window.renderer = platform::RendererPreference::Software; },
        "the same as --renderer software");
    cli.add_flag_callback("--no-vsync", [&o] { o.window.vsync = false; }, "do not wait for the display's refresh");
    cli.add_flag_callback("--no-audio", [&o] { o.audio = false; }, "play no sound");
    cli.add_flag("--stats", o.stats, "print start-up and per-frame timings at exit");
    cli.add_option("--server", o.server,
                   "play against eggtower-server at URL (remembered); 'embedded' goes back to the built-in backend")
        ->check(CLI::Validator(
            [](std::string& url) {
                return url == "embedded" || url.starts_with("http://") || url.starts_with("https://")
                           ? std::string()
                           : "needs an http:// or https:// address or 'embedded', not " + url;
            },
            "URL"));
    return apps::ParseCommandLine(cli, argc, argv);
}

} // namespace eggtower
