// lumetra print: photos to printed sheets on a printer of the state folder.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "host/core/message_answers.h"
#include "host/core/photo_job.h"
#include "host/core/print_progress.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/verbs.h"
#include "sim/scenario.h"

namespace luma::host {
namespace {

// Turns the command line into a PrintRequest, runs it on the simulated printers and reports the
// sheets and a summary line on standard output. Parsing fills one PrintArguments; the callback
// then hands it to RunPrintCommand. Values that need no conversion are bound straight into the
// nested options, while scaling, copies and colour management are kept beside them and merged in
// before the job. The printers and the message answers must be set up before RunPrint starts.
struct PrintArguments {
    std::vector<std::string> images;
    std::string printer;
    PrintOptions options;
    int copies = 0;
    std::string out;
    std::string scenario;
    std::string trace;
    std::string onError;
    std::string scaling = "fill";
    bool noColorManagement = false;
};

int RunPrintCommand(const PrintArguments& args, const CLI::App& command, HostContext& context) {
    PrintRequest request;
    for (const auto& image : args.images) request.images.emplace_back(image);
    request.printer = args.printer;
    request.options = args.options;
    // The dereference relies on the option's check: only fit, fill or the initial fill can arrive
    // here.
    request.options.scaling = *ScalingNamed(args.scaling);
    request.options.colorManagement = !args.noColorManagement;
    // Asks whether the option was given, not whether the value is non-zero: without --copies the
    // value already in the options stands, and the 0 in PrintArguments is not passed on.
    if (command.count("--copies")) request.options.copies = args.copies;
    SimulatedChoices printers;
    if (!args.out.empty()) printers.printouts = std::filesystem::path(args.out);
    if (!args.trace.empty()) printers.trace = std::filesystem::path(args.trace);
    // Loaded before the printers are attached, so a scenario that makes this throw ends the
    // command with the context unchanged.
    if (!args.scenario.empty()) printers.scenario = luma::sim::LoadScenario(args.scenario);
    AttachSimulatedPrinters(context, printers);
    UsePrinterMessageAnswers(args.onError);
    // Progress goes to standard error, which leaves standard output to the sheet paths and the
    // summary. The lambda below holds a reference to it, so it must outlive RunPrint.
    PrintProgress progress(stderr, isatty(STDERR_FILENO) != 0, context.quiet);
    PrintSummary summary =
        RunPrint(request, context, [&progress](const PrintEvent& e) { progress(e); });
    progress.Finish();
    if (!context.quiet)
        for (const auto& sheet : summary.sheets) std::cout << "  " << sheet.string() << "\n";
    std::cout << SummaryLine(summary) << std::endl;
    // A failure carried in the summary sets the exit code only after the sheets and the summary
    // line are out.
    if (summary.failure) return ExitCodeFor(*summary.failure);
    return 0;
}

}  // namespace

void AddPrintCommand(CLI::App& app, HostContext& context, int& exitCode) {
    // The options write into these fields during parsing, after this function has returned; the
    // copy of the pointer in the callback keeps them alive.
    auto args = std::make_shared<PrintArguments>();
    auto* print = app.add_subcommand("print", "print photos: one page each, one job");
    print->add_option("IMAGE", args->images, "JPEG, PNG or PPM photos, one page each")->required();
    print->add_option("--printer", args->printer,
                      "printer name or a unique part of it (default: the default printer)");
    print->add_option("--paper", args->options.paper, "paper: M, L, W, X or Postcard");
    auto* landscape =
        print->add_flag("--landscape", args->options.landscape,
                        "landscape pages (default: each job takes its first photo's orientation)");
    print->add_flag("--portrait", args->options.portrait, "portrait pages")->excludes(landscape);
    print
        ->add_option("--scaling", args->scaling,
                     "fill: the photo covers the page, cropped evenly (default); "
                     "fit: the whole photo, white margins")
        ->check(CLI::IsMember({"fit", "fill"}));
    print->add_flag("--no-color-management", args->noColorManagement,
                    "take the pixels as sRGB, whatever colour profile the photo carries");
    print->add_option("--copies", args->copies, "copies of each page (1 to 240)");
    print->add_flag("--continuous", args->options.continuous, "continuous print");
    print->add_option("--sharpness", args->options.sharpness,
                      "soft, normal, hard, or COEFFICIENT:OFFSET (0-31:0-15)");
    print->add_option("--density", args->options.density, "high-contrast or photo");
    print->add_option("--cut", args->options.cut,
                      "none, 2 or 3 (preset parts), or part widths in mm: 102.0,60.0");
    print->add_option("--devmode", args->options.devmodeFile, "settings record file to start from");
    print->add_option("--out", args->out,
                      "folder for the printed sheets (default: <state>/printouts)");
    print->add_option("--scenario", args->scenario,
                      "scenario file of the simulated printers (faults)");
    print
        ->add_option("--on-error", args->onError,
                     "answer to the printer's messages without a terminal")
        ->check(CLI::IsMember({"retry", "cancel"}));
    print->add_option("--trace", args->trace,
                      "write what crossed the wire to the printer, one JSON object a line");
    // The context and exit code are held by reference and must outlive the parsing.
    print->callback(
        [args, print, &context, &exitCode] { exitCode = RunPrintCommand(*args, *print, context); });
}

}  // namespace luma::host
