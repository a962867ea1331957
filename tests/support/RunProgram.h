// Runs one of the project's programs as a person would from a shell, for tests of its
// command line: the exit status and what it printed on each stream.
#pragma once

#include "tests/support/TempFolder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace testing_support {

struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string out, err;
};

// `command` is a shell command line (quote what needs quoting); `input` is its standard input.
inline ProgramRun RunProgram(const std::string& command, const std::string& input = {}) {
    TempFolder folder;
    TempFolder::Write(folder / "in", input);
    const std::string line = command + " < '" + (folder / "in").string() + "' > '" + (folder / "out").string() +
                             "' 2> '" + (folder / "err").string() + "'";
    const int status = std::system(line.c_str());
    ProgramRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = TempFolder::ReadAll(folder / "out");
    run.err = TempFolder::ReadAll(folder / "err");
    return run;
}

// How many lines a text holds (a last line without a line break counts).
inline int LineCount(const std::string& text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

} // namespace testing_support
