// The desktop programs' command lines as a person types them: --help, and one line with
// exit status 2 for each kind of bad option, before any window opens.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testing_support::LineCount;
using testing_support::RunProgram;

// Runs the game and the shots program as child processes, once per bad option, and checks the exit
// status and the error output, then checks that both answer --help with success.
TEST(DesktopCommandLine, BadOptionsAreRefusedWithOneLineAndStatusTwo) {
    // The dummy video driver needs no display, and the single quotes keep a path with spaces in
    // one piece.
    const std::string game = std::string("SDL_VIDEODRIVER=dummy '") + EGG_EGGTOWER_BINARY + "'";
    const std::string shots = std::string("SDL_VIDEODRIVER=dummy '") + EGG_SHOTS_BINARY + "'";
    struct Case {
        std::string command;
        std::string error;
    };
    // The second text is the word the error must name, not the whole message. 4294967297 is 2^32 +
    // 1, which would pass as 1 if cut to 32 bits, and 1e400 is beyond a double's range. A
    // --screenshot without --frames must name the option it lacks.
    const Case cases[] = {
        {game + " --fixed-delta nan", "--fixed-delta"},
        {game + " --fixed-delta -0.1", "--fixed-delta"},
        {game + " --fixed-delta 1e400", "--fixed-delta"},
        {game + " --frames 4294967297", "--frames"},
        {game + " --frames 99999999999", "--frames"},
        {game + " --frames 0", "--frames"},
        {game + " --frames 2.5", "--frames"},
        {game + " --size 10x10", "--size"},
        {game + " --size 540x", "--size"},
        {game + " --size 540x960x3", "--size"},
        {game + " --screenshot a.png", "--frames"},
        {game + " --frames", "--frames"},
        {game + " --fullscreen", "--fullscreen"},
        {game + " level-5", "level-5"},
        {shots + " --frame-seconds nan", "--frame-seconds"},
        {shots + " --size 540", "--size"},
        {shots + " --write-store late-game", "--write-store"},
        {shots + " --colour", "--colour"},
    };
    for (const Case& c : cases) {
        const auto run = RunProgram(c.command);
        EXPECT_EQ(run.status, 2) << c.command << "\n" << run.err;
        EXPECT_EQ(LineCount(run.err), 1) << c.command << "\n" << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.command << "\n" << run.err;
    }
    for (const std::string& program : {game, shots}) {
        // Help that was asked for is expected on standard output, whereas errors are looked for in
        // err.
        const auto help = RunProgram(program + " --help");
        EXPECT_EQ(help.status, 0) << program;
        EXPECT_NE(help.out.find("--size"), std::string::npos) << program;
    }
}

} // namespace
