/*
 * Runs a command line through the shell, with both output streams sent to files in a fresh
 * temporary folder, then reads them back and removes the folder.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace luma::testing {
namespace {

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so the word is closed, an escaped quote
    // added and the word reopened: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgram(const std::string& program, const std::string& arguments) {
    ProgramRun run;
    // The streams go to files of their own folder: tests run in parallel.
    std::string pattern = (std::filesystem::temp_directory_path() / "luma-run-XXXXXX").string();
    // mkdtemp writes the unique name into the pattern itself; on failure the exit code stays -1.
    if (!::mkdtemp(pattern.data())) return run;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path out = folder / "out", err = folder / "err";
    const std::string command = ShellQuote(program) + " " + arguments + " </dev/null >" +
                                ShellQuote(out.string()) + " 2>" + ShellQuote(err.string());
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = ReadWhole(out);
    run.err = ReadWhole(err);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

}  // namespace luma::testing
