// The program's verbs, one file each under host/verbs/. A verb adds its
// command to the program; when it runs, the exit code it returns is the
// program's (main keeps it in the slot it passed in).
#pragma once

#include <CLI/CLI.hpp>

#include "error/error.h"
#include "host/core/host_context.h"

namespace luma::host {

// The program's edge for a failure: one line "lumetra: <text>" on standard
// error, and the exit code 2 for a cancelled job, 1 for the rest. A verb
// may return 2 for its own negative verdict too (a cancelled dialog, a
// malformed job stream).
inline constexpr int kExitFailed = 1;
inline constexpr int kExitCancelled = 2;
void ShowFailure(const luma::Error& error);
int ExitCodeFor(const luma::Error& error);

// The name of a file a verb writes: an empty one is refused, so that `-o ''`
// never passes for no -o at all.
inline const CLI::Validator kOutputFileName(
    [](std::string& name) { return name.empty() ? std::string("the file name is empty") : ""; },
    "FILE");

void AddDevmodeCommand(CLI::App& app, HostContext& context, int& exitCode);
// The `devmode` command itself, created on first use, so that other files
// can add their own subcommands to it (convert, check) in any order.
CLI::App& DevmodeCommand(CLI::App& app);
void AddSendCommand(CLI::App& app, HostContext& context, int& exitCode);
void AddPortsCommand(CLI::App& app, HostContext& context, int& exitCode);
// print, printers, caps, devmode convert|check
void AddPrintCommand(CLI::App& app, HostContext& context, int& exitCode);
void AddPrintersCommand(CLI::App& app, HostContext& context, int& exitCode);
void AddCapsCommand(CLI::App& app, HostContext& context, int& exitCode);
void AddDevmodeConvertAndCheck(CLI::App& app, HostContext& context, int& exitCode);
void AddRenderCommand(CLI::App& app, HostContext& context, int& exitCode);
void AddDecodeCommand(CLI::App& app, HostContext& context, int& exitCode);
// properties: the property sheets, driven by a script
void AddPropertiesCommand(CLI::App& app, HostContext& context, int& exitCode);

inline void AddAllCommands(CLI::App& app, HostContext& context, int& exitCode) {
    AddDevmodeCommand(app, context, exitCode);
    AddSendCommand(app, context, exitCode);
    AddPortsCommand(app, context, exitCode);
    AddPrintCommand(app, context, exitCode);
    AddPrintersCommand(app, context, exitCode);
    AddCapsCommand(app, context, exitCode);
    AddDevmodeConvertAndCheck(app, context, exitCode);
    AddRenderCommand(app, context, exitCode);
    AddDecodeCommand(app, context, exitCode);
    AddPropertiesCommand(app, context, exitCode);
}

}  // namespace luma::host
