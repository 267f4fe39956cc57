// Running a program of the build as a user runs it: through the shell, with
// the given text (or nothing) on its standard input, its output and errors
// kept apart.
#pragma once

#include <filesystem>
#include <string>

namespace luma::testing {

struct ProgramRun {
    int exitCode = -1;  // -1: it did not run, or ended by a signal
    std::string out;
    std::string err;
    // Both streams, output first: for checks that do not care where a line went.
    std::string Both() const { return out + err; }
    // Lines on standard error: a failure is said in exactly one.
    long ErrLines() const;
};

// Runs `program arguments`; `arguments` is a shell fragment written by the
// test (quote paths with ShellQuote). `input` is its standard input.
ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                      const std::string& input = "");

// `text` as one shell word.
std::string ShellQuote(const std::string& text);

// The whole of a file; empty when there is none.
std::string FileText(const std::filesystem::path& path);

}  // namespace luma::testing
