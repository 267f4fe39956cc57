/*
 * Runs a test's program through the shell and collects what it printed. RunProgram makes a private
 * temporary folder, quotes the paths with ShellQuote, redirects the three streams to files there,
 * and reads the two results back with FileText before deleting the folder.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace luma::testing {

long ProgramRun::ErrLines() const { return std::count(err.begin(), err.end(), '\n'); }

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes the word, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                      const std::string& input) {
    ProgramRun run;
    // The streams go to files of their own folder: tests run in parallel.
    std::string pattern = (std::filesystem::temp_directory_path() / "luma-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return run;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path in = folder / "in", out = folder / "out", err = folder / "err";
    std::ofstream(in, std::ios::binary) << input;
    const std::string command = ShellQuote(program) + " " + arguments + " <" +
                                ShellQuote(in.string()) + " >" + ShellQuote(out.string()) + " 2>" +
                                ShellQuote(err.string());
    const int status = std::system(command.c_str());
    // WEXITSTATUS has a meaning only after a normal exit; otherwise exitCode keeps its -1.
    if (status != -1 && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.out = FileText(out);
    run.err = FileText(err);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

}  // namespace luma::testing
