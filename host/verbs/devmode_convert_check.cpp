// lumetra devmode convert and check: a record through the driver's
// DrvConvertDevMode and DevQueryPrintEx.
#include <iostream>
#include <memory>

#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "host/core/record_file.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/verbs.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

// Input and output are both required by the parser, so only printer can be left empty.
struct ConvertOptions {
    std::string input;
    std::string output;
    std::string printer;
};

struct CheckOptions {
    std::string file;
    std::string printer;
};

// Sets up the printers, resolves the name and asks the driver for a converted record, which is
// written only if one comes back.
int RunConvert(const ConvertOptions& options, HostContext& context) {
    RecordFile input(options.input);
    EnsureReadyMadePrinters(context);
    // The lookup follows EnsureReadyMadePrinters so that it sees whatever printers that call
    // leaves in place.
    auto printer = ResolvePrinter(options.printer);
    LumauiClient lumaui;
    // Conversion takes the printer's name and needs no open printer, unlike the check below, which
    // passes a handle.
    auto converted = lumaui.Convert(printer.name, *input.Record());
    if (!converted)
        throw Error::Refused("the driver cannot convert " + options.input + " for \"" +
                             luma::ToUtf8(printer.name) + "\"");
    // Reached only after a successful conversion, so a refusal does not touch the output file. The
    // size is that of the converted record's type, whatever the length of the input.
    WriteFileWhole(options.output, &*converted, sizeof *converted);
    if (!context.quiet)
        std::cout << options.output << ": " << sizeof *converted << "-byte record for \""
                  << luma::ToUtf8(printer.name) << "\"\n";
    return 0;
}

// Asks the driver about the record without writing anything. A refusal becomes an error carrying
// the driver's own text, so acceptance is the only way to exit code 0.
int RunCheck(const CheckOptions& options, HostContext& context) {
    RecordFile record(options.file);
    EnsureReadyMadePrinters(context);
    auto printer = ResolvePrinter(options.printer);
    LumauiClient lumaui;
    // Held in a local so that the handle stays open for the query below.
    OpenedPrinter opened(printer.name);
    // The sense is reversed from Convert: a value here is the reason for refusal, and an empty
    // result means the record was accepted.
    if (auto refusal = lumaui.RefusalOf(opened.Handle(), record.Record()))
        throw Error::Refused(options.file + ": " + luma::ToUtf8(*refusal));
    std::cout << options.file << ": the driver accepts the record for \""
              << luma::ToUtf8(printer.name) << "\"\n";
    return 0;
}

}  // namespace

void AddDevmodeConvertAndCheck(CLI::App& app, HostContext& context, int& exitCode) {
    // Adds to the same devmode command that AddDevmodeCommand uses, whichever of the two runs
    // first.
    CLI::App& devmode = DevmodeCommand(app);
    auto convert = std::make_shared<ConvertOptions>();
    auto* convertCommand = devmode.add_subcommand(
        "convert", "convert a record for a printer (DrvConvertDevMode, CDM_CONVERT)");
    convertCommand->add_option("IN", convert->input, "settings record file")->required();
    convertCommand
        ->add_option("-o,--output", convert->output, "file to write the converted record to")
        ->required()
        ->check(kOutputFileName);
    convertCommand->add_option("--printer", convert->printer,
                               "printer name (default: the default printer)");
    // Each callback owns its options through the shared pointer, since it runs only when the
    // command line is parsed, after this function has returned.
    convertCommand->callback(
        [convert, &context, &exitCode] { exitCode = RunConvert(*convert, context); });

    auto check = std::make_shared<CheckOptions>();
    auto* checkCommand = devmode.add_subcommand(
        "check", "ask the driver whether a record can print (DevQueryPrintEx)");
    checkCommand->add_option("FILE", check->file, "settings record file")->required();
    checkCommand->add_option("--printer", check->printer,
                             "printer name (default: the default printer)");
    checkCommand->callback([check, &context, &exitCode] { exitCode = RunCheck(*check, context); });
}

}  // namespace luma::host
