// lumetra send JOB --printer NAME: the host as the spooler of one printer's
// port. The printer's driver decides the monitor that reads the port
// (lumaport for the SCSI model, the language monitor for LPT/USB), and the
// job stream goes to it as the spooler delivers it.
#include <filesystem>
#include <iostream>
#include <optional>

#include "host/verbs/verbs.h"
#include "host/core/deliver_lpt.h"  // langmon
#include "host/core/mapped_file.h"
#include "host/core/message_answers.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "host/core/port_delivery.h"
#include "host/core/printer_setup.h"
#include "sim/scenario.h"

namespace luma::host {
namespace {

struct SendOptions {
    std::filesystem::path job;
    std::string printer;
    std::string onError;
    std::filesystem::path scenario;
};

// A spooler job on the printer, so that the monitor's job controls land on it.
DWORD StartSpoolerJob(const std::u16string& printer, const std::u16string& document) {
    std::u16string name = printer;
    HANDLE handle = nullptr;
    if (!OpenPrinterW(name.data(), &handle, nullptr))
        throw CommandError("no printer named \"" + luma::ToUtf8(printer) + "\"; see lumetra printers");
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
    EnsurePrinterSetup(context, choices);
    auto& spooler = luma::spooler::Spooler::Instance();
    const std::u16string wanted =
        options.printer.empty() ? spooler.DefaultPrinter().value_or(u"") : luma::ToUtf16(options.printer);
    const std::optional<luma::spooler::PrinterRecord> printer = spooler.FindPrinter(wanted);
    if (!printer) throw CommandError("no printer named \"" + luma::ToUtf8(wanted) + "\"; see lumetra printers");

    MappedFile job(options.job);
    UsePrinterMessageAnswers(options.onError);
    DeliveryTarget target{MonitorForDriver(printer->driverName), printer->portName, printer->name, 0,
                          luma::ToUtf16(options.job.filename().string())};
    target.jobId = StartSpoolerJob(printer->name, target.documentName);

    // --- langmon: the LPT/USB port's status reports, shown as they happen ---
    std::optional<PortStatusEcho> portStatus;
    if (target.monitor == MonitorKind::LanguageMonitor) portStatus.emplace(printer->portName, context.quiet);
    // --- end of the langmon block ---
    std::uint64_t shownPercent = 101;
    const DeliveryOutcome outcome = DeliverJob(target, job.Bytes(), [&](const DeliveryProgress& progress) {
        if (context.quiet || progress.total == 0) return;
        const std::uint64_t percent = progress.delivered * 100 / progress.total;
        if (percent / 10 == shownPercent / 10) return;
        shownPercent = percent;
        std::cerr << "lumetra: sent " << percent << "% to " << luma::ToUtf8(printer->portName) << "\n";
    });
    if (outcome.cancelled) throw CommandError("the job was cancelled at the printer; nothing more was sent", 2);
    if (!outcome.completed) throw CommandError(outcome.failure + "; check the printer and send the job again");

    if (!context.quiet) std::cout << "sent " << job.Bytes().size() << " bytes to " << luma::ToUtf8(printer->name) << "\n";
    if (luma::sim::PrintOutput* output = OutputFor(printer->name)) {
        for (const luma::sim::PrintedSheet& sheet : output->Sheets())
            if (!sheet.pngPath.empty()) std::cout << "printed " << sheet.pngPath.string() << "\n";
    }
    return 0;
}

}  // namespace

void AddSendCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto options = std::make_shared<SendOptions>();
    auto* send = app.add_subcommand("send", "send a job stream to a printer's port, as the spooler does");
    send->add_option("job", options->job, "job stream file (from lumetra render)")->required()->check(CLI::ExistingFile);
    send->add_option("--printer", options->printer, "printer name (default: the default printer)");
    send->add_option("--on-error", options->onError, "answer to the printer's messages without a terminal")
        ->check(CLI::IsMember({"retry", "cancel"}));
    send->add_option("--scenario", options->scenario, "faults of the simulated printers (JSON)")
        ->check(CLI::ExistingFile);
    send->callback([&context, options, &exitCode] { exitCode = RunSend(context, *options); });
}

}  // namespace luma::host
