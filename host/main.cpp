// lumetra: prints photos on the VELDRAN LUMETRA-DX through its driver set.
#include <CLI/CLI.hpp>
#include <exception>
#include <optional>

#include "host/completion/bash_completion.h"
#include "host/core/host_context.h"
#include "host/verbs/verbs.h"
#include "platform/services/clock_service.h"

int main(int argc, char** argv) {
    CLI::App app{"lumetra - print photos on the VELDRAN LUMETRA-DX"};
    app.require_subcommand(1);
    luma::host::HostContext context;
    context.stateDir = luma::host::DefaultStateDir();
    app.add_option("--state", context.stateDir, "folder of the printers, registry and printouts");
    app.add_option("--lang", context.language, "language of messages: en or ja")
        ->check(CLI::IsMember({"en", "ja"}));
    app.add_flag("-q,--quiet", context.quiet, "no progress lines");
    app.add_option("--clock", context.clock,
                   "real (default), or virtual: the printers' designed waits and time-outs pass at "
                   "once, for "
                   "scripted runs against the simulated printers")
        ->check(CLI::IsMember({"real", "virtual"}));
    // On the virtual clock time moves only while every participant waits: the
    // program's own thread is one for the whole run.
    std::optional<luma::clock::ParticipantScope> participant;
    app.parse_complete_callback([&context, &participant] {
        context.Apply();
        if (context.clock == "virtual") participant.emplace();
    });

    // The verb that runs leaves its exit code here.
    int exitCode = 0;
    luma::host::AddAllCommands(app, context, exitCode);
    luma::host::AddCompletionOption(app, "lumetra");

    try {
        app.parse(argc, argv);
        // Whatever the verb reported, state that was not saved is a failure.
        luma::host::RequireStateSaved();
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const luma::Error& e) {
        luma::host::ShowFailure(e);
        return luma::host::ExitCodeFor(e);
    } catch (const std::exception& e) {
        luma::host::ShowFailure(luma::Error::System(e.what()));
        return luma::host::kExitFailed;
    }
    return exitCode;
}
