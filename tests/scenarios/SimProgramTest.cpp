// eggtower-sim as a person runs it from a shell: its exit status and the one line it
// prints for each kind of mistake, its outputs, and its log lines.
#include "tests/support/RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using testing_support::LineCount;
using testing_support::RunProgram;
using testing_support::TempFolder;

// The single quotes keep the path one shell word even if it holds spaces.
const std::string kSim = std::string("'") + EGG_SIM_BINARY + "'";

// Mistakes in the arguments themselves end with status 2. Arguments that parse but name an
// unusable file, script or plot path end with status 1.
TEST(SimProgram, BadCommandLinesAndBadScriptsEachGiveOneLineAndTheirStatus) {
    TempFolder folder;
    const std::string good = (folder / "good.txt").string();
    TempFolder::Write(folder / "good.txt", "start\nadvance 1\ndump\n");
    // 1e9 is a valid number but above the limit of 10000000 seconds, so this script fails on range
    // and not on syntax.
    TempFolder::Write(folder / "bad.txt", "start\nadvance 1e9\n");
    struct Case {
        std::string args;
        int status;
        std::string error; // part of the one line on standard error
    };
    const Case cases[] = {
        {"", 2, "SCRIPT is required"},
        {"--bogus '" + good + "'", 2, "--bogus"},
        {"'" + good + "' '" + good + "'", 2, "not expected"},
        {"'" + good + "' --plot", 2, "--plot"},
        {"'" + folder.Path().string() + "'", 1, "not a regular file"},
        {"'" + (folder / "missing.txt").string() + "'", 1, "no such file"},
        {"'" + (folder / "bad.txt").string() + "'", 1, "line 2: `advance` takes seconds from 0 to 10000000"},
        {"--plot '" + (folder / "no-folder" / "plot.svg").string() + "' '" + good + "'", 1, "cannot write the plot"},
    };
    for (const Case& c : cases) {
        // Log lines also go to standard error, so --quiet is passed to leave the error as the one
        // line counted below.
        const auto run = RunProgram(kSim + " --quiet " + c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_EQ(LineCount(run.err), 1) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find(c.error), std::string::npos) << c.args << "\n" << run.err;
        // The good script asks for a dump, so in the plot case an empty output also shows that no
        // dump was printed before the failure.
        EXPECT_TRUE(run.out.empty()) << c.args;
    }
}

TEST(SimProgram, HelpDumpsPlotAndTimedLogLines) {
    const auto help = RunProgram(kSim + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--plot"), std::string::npos);

    TempFolder folder;
    // The lone dash makes the program read its script from standard input, which is the second
    // argument here.
    const auto run = RunProgram(kSim + " - --plot '" + (folder / "run.svg").string() + "'",
                                "start\nads auto on\nfps 10\nautoplay 7200 dump-every 3600\ndump end\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LineCount(run.out), 2) << "the autoplay's dump after an hour and the last one";
    const std::string svg = TempFolder::ReadAll(folder / "run.svg");
    EXPECT_NE(svg.find("Wall seconds per game hour"), std::string::npos);
    EXPECT_NE(svg.find("<!-- pace: game hour 1"), std::string::npos);
    // Every log line starts with the game time of its frame.
    ASSERT_FALSE(run.err.empty());
    size_t start = 0;
    while (start < run.err.size()) {
        const size_t end = run.err.find('\n', start);
        // On a last line without a newline, end is npos and the length becomes huge; substr cuts
        // it to what is left.
        const std::string line = run.err.substr(start, end - start);
        // Searching backwards from position 0 can match only there, so this tests how the line
        // starts.
        EXPECT_EQ(line.rfind("[", 0), 0u) << line;
        EXPECT_NE(line.find(" s] ["), std::string::npos) << line;
        start = end == std::string::npos ? run.err.size() : end + 1;
    }
}

TEST(SimProgram, ADumpThatCannotBeWrittenIsAFailure) {
    // Writes to /dev/full fail for lack of space. A short output may sit in a buffer until it is
    // flushed, so the program has to notice a failure that late and still report it in its status.
    const auto run = RunProgram("(" + kSim + " - --quiet > /dev/full)", "start\ndump\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write the dumps"), std::string::npos) << run.err;
}

} // namespace
