// lumetra: prints photos on the VELDRAN LUMETRA-DX through its driver set.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>

#include "host/verbs/verbs.h"
#include "host/core/host_context.h"

int main(int argc, char** argv) {
    CLI::App app{"lumetra - print photos on the VELDRAN LUMETRA-DX"};
    app.require_subcommand(1);
    luma::host::HostContext context;
    context.stateDir = luma::host::DefaultStateDir();
    app.add_option("--state", context.stateDir, "folder of the printers, registry and printouts");
    app.add_option("--lang", context.language, "language of messages: en or ja")
        ->check(CLI::IsMember({"en", "ja"}));
    app.add_flag("-q,--quiet", context.quiet, "no progress lines");
    app.parse_complete_callback([&context] { context.Apply(); });

    // The verb that runs leaves its exit code here.
    int exitCode = 0;
    luma::host::AddAllCommands(app, context, exitCode);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    } catch (const luma::host::CommandError& e) {
        std::cerr << "lumetra: " << e.what() << "\n";
        return e.exitCode;
    } catch (const std::exception& e) {
        std::cerr << "lumetra: " << e.what() << "\n";
        return 1;
    }
    return exitCode;
}
