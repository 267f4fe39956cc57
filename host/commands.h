// The host's verbs. Each lives in cmd_<verb>.cpp and registers itself here.
#pragma once

#include <CLI/CLI.hpp>
#include <stdexcept>
#include <string>

#include "host_context.h"

namespace lumetra {

// A failure the user can act on: printed as one line, "lumetra: <what>".
struct CommandError : std::runtime_error {
    explicit CommandError(const std::string& what, int code = 1) : std::runtime_error(what), exitCode(code) {}
    int exitCode;
};

// Exit code a verb leaves for main (0 unless the verb set it).
int ExitCode();
void SetExitCode(int code);

void AddDevmodeCommand(CLI::App& app, HostContext& context);
// The `devmode` command itself, created on first use, so that other files
// can add their own subcommands to it (convert, check) in any order.
CLI::App& DevmodeCommand(CLI::App& app);
void AddSendCommand(CLI::App& app, HostContext& context);
void AddPortsCommand(CLI::App& app, HostContext& context);
// print, printers, caps, devmode convert|check
void AddPrintCommand(CLI::App& app, HostContext& context);
void AddPrintersCommand(CLI::App& app, HostContext& context);
void AddCapsCommand(CLI::App& app, HostContext& context);
void AddDevmodeConvertAndCheck(CLI::App& app, HostContext& context);
void AddRenderCommand(CLI::App& app, HostContext& context);
void AddDecodeCommand(CLI::App& app, HostContext& context);
void AddPropertiesCommand(CLI::App& app, HostContext& context);

inline void AddAllCommands(CLI::App& app, HostContext& context) {
    AddDevmodeCommand(app, context);
    AddSendCommand(app, context);
    AddPortsCommand(app, context);
    AddPrintCommand(app, context);
    AddPrintersCommand(app, context);
    AddCapsCommand(app, context);
    AddDevmodeConvertAndCheck(app, context);
    AddRenderCommand(app, context);
    AddDecodeCommand(app, context);
    AddPropertiesCommand(app, context);
}

}  // namespace lumetra
