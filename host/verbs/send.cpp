// lumetra send JOB --printer NAME: the host as the spooler of one printer's
// port. The printer's driver decides the monitor that reads the port
// (lumaport for the SCSI model, the language monitor for LPT/USB), and the
// job stream goes to it as the spooler delivers it.
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "host/core/deliver_lpt.h"  // langmon
#include "host/core/mapped_file.h"
#include "host/core/message_answers.h"
#include "host/core/port_delivery.h"
#include "host/core/printable_sheet.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "host/verbs/verbs.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "render/inspect/job_inspect.h"
#include "sim/scenario.h"

namespace luma::host {
namespace {

struct SendOptions {
    std::filesystem::path job;
    std::string printer;
    std::string onError;
    std::filesystem::path scenario;
    std::filesystem::path trace;
};

// A spooler job on the printer, so that the monitor's job controls land on it.
DWORD StartSpoolerJob(const std::u16string& printer, const std::u16string& document) {
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        throw CommandError("no printer named \"" + luma::ToUtf8(printer) +
                           "\"; see lumetra printers");
    std::u16string doc = document;
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    const DWORD jobId = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
    EndDocPrinter(handle);
    ClosePrinter(handle);
    if (!jobId) throw CommandError("the spooler did not start a job on " + luma::ToUtf8(printer));
    return jobId;
}

int RunSend(HostContext& context, const SendOptions& options) {
    SetupChoices choices;
    if (!options.scenario.empty()) {
        try {
            choices.scenario = luma::sim::LoadScenario(options.scenario);
        } catch (const std::exception& e) {
            throw CommandError(std::string("scenario: ") + e.what());
        }
    }
    if (!options.trace.empty()) choices.trace = options.trace;
    // The stream is checked whole before anything goes to the printer, with
    // the same reading as decode: a damaged one would be taken in part and
    // print nothing.
    MappedFile job(options.job);
    const PrintableSheet largest = LargestPrintableSheet();
    const luma::inspect::DecodeResult checked = luma::inspect::DecodeJobStream(
        job.Bytes(), {.buildSheets = false,
                      .printable = luma::inspect::SheetBound{largest.headDots, largest.feedDots}});
    if (!checked.job)
        throw CommandError(options.job.string() + ": not a whole job stream, at byte " +
                           std::to_string(checked.error->offset) + ": " + checked.error->message +
                           "; nothing was sent");
    const AttachedPrinters& attached = EnsurePrinterSetup(context, choices);
    // As print names printers: the whole name or a unique part of it.
    const std::optional<luma::spooler::PrinterRecord> printer = ResolvePrinter(options.printer);
    // Each monitor reads one command set: the SCSI one turns it into SCSI
    // commands, the language monitor passes the block form on.
    const bool scsiStream = checked.job->form == luma::inspect::CommandSetForm::Scsi;
    if (scsiStream != (MonitorForDriver(printer->driverName) == MonitorKind::Scsi))
        throw CommandError(options.job.string() + ": a job stream of the " +
                           (scsiStream ? "SCSI" : "block") + " command set, which \"" +
                           luma::ToUtf8(printer->name) + "\" does not read; nothing was sent");

    UsePrinterMessageAnswers(options.onError);
    DeliveryTarget target{MonitorForDriver(printer->driverName), printer->portName, printer->name,
                          0, luma::ToUtf16(options.job.filename().string())};
    target.jobId = StartSpoolerJob(printer->name, target.documentName);

    // --- langmon: the LPT/USB port's status reports, shown as they happen ---
    std::optional<PortStatusEcho> portStatus;
    if (target.monitor == MonitorKind::LanguageMonitor)
        portStatus.emplace(printer->portName, context.quiet);
    // --- end of the langmon block ---
    std::uint64_t shownPercent = 101;
    const DeliveryOutcome outcome =
        DeliverJob(target, job.Bytes(), [&](const DeliveryProgress& progress) {
            if (context.quiet || progress.total == 0) return;
            const std::uint64_t percent = progress.delivered * 100 / progress.total;
            if (percent / 10 == shownPercent / 10) return;
            shownPercent = percent;
            std::cerr << "lumetra: sent " << percent << "% to " << luma::ToUtf8(printer->portName)
                      << "\n";
        });
    if (outcome.cancelled)
        throw CommandError("the job was cancelled at the printer; nothing more was sent", 2);
    if (!outcome.completed)
        throw CommandError(outcome.failure + "; check the printer and send the job again");

    if (!context.quiet)
        std::cout << "sent " << job.Bytes().size() << " bytes to " << luma::ToUtf8(printer->name)
                  << "\n";
    if (attached.trace && !attached.trace->Flush())
        throw CommandError("cannot write the trace file " + attached.trace->Path().string() + ": " +
                           std::strerror(attached.trace->WriteError()));
    if (luma::sim::PrintOutput* output = OutputFor(printer->name)) {
        std::string error;
        for (const luma::sim::FiledSheet& filed : output->Filed()) {
            if (!filed.png.empty()) std::cout << "printed " << filed.png.string() << "\n";
            if (!filed.error.empty() && error.empty()) error = filed.error;
        }
        if (!error.empty()) throw CommandError(error);
    }
    return 0;
}

}  // namespace

void AddSendCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto options = std::make_shared<SendOptions>();
    auto* send =
        app.add_subcommand("send", "send a job stream to a printer's port, as the spooler does");
    send->add_option("job", options->job, "job stream file (from lumetra render)")->required();
    send->add_option("--printer", options->printer,
                     "printer name or a unique part of it (default: the default printer)");
    send->add_option("--trace", options->trace,
                     "everything that crossed the wire to the printer, one JSON object a line");
    send->add_option("--on-error", options->onError,
                     "answer to the printer's messages without a terminal")
        ->check(CLI::IsMember({"retry", "cancel"}));
    send->add_option("--scenario", options->scenario, "faults of the simulated printers (JSON)");
    send->callback([&context, options, &exitCode] { exitCode = RunSend(context, *options); });
}

}  // namespace luma::host
