// Bash completion of a CLI11 command line, written from the program's own
// table of subcommands and options: it offers exactly the verbs, options and
// choices the parser accepts, and follows them as they change.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace luma::host {

// A bash script that defines the completion function of `program` and
// registers it with `complete`.
std::string BashCompletion(const CLI::App& app, const std::string& program);

// Adds `--completion bash` to `app`: it prints the script on standard output
// and ends the program with 0 before any verb runs (nothing else happens, the
// state folder is not touched). Call it once every verb has been added.
void AddCompletionOption(CLI::App& app, const std::string& program);

}  // namespace luma::host
