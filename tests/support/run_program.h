// Running a program of the build as a user runs it: through the shell, with
// nothing on its standard input, its output and errors kept apart.
#pragma once

#include <string>

namespace luma::testing {

struct ProgramRun {
    int exitCode = -1;  // -1: it did not run, or ended by a signal
    std::string out;
    std::string err;
    // Both streams, output first: for checks that do not care where a line went.
    std::string Both() const { return out + err; }
};

// Runs `program arguments`; `arguments` is a shell fragment written by the
// test (quote paths with ShellQuote).
ProgramRun RunProgram(const std::string& program, const std::string& arguments);

// `text` as one shell word.
std::string ShellQuote(const std::string& text);

}  // namespace luma::testing
