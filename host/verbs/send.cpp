// lumetra send JOB --printer NAME: the host as the spooler of one printer's
// port. The printer's driver decides the monitor that reads the port
// (lumaport for the SCSI model, the language monitor for LPT/USB), and the
// job stream goes to it as the spooler delivers it: a print job whose spool
// data is the stream.
#include <filesystem>
#include <iostream>
#include <optional>

#include "host/core/message_answers.h"
#include "host/core/port_monitors.h"
#include "host/core/print_job.h"
#include "host/core/printer_lookup.h"
#include "host/simulated/simulated_printers.h"
#include "host/verbs/verbs.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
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

// The words for a port state the language monitor reports (0: ready).
std::string PortStatusWords(DWORD status) {
    switch (status) {
        case 0:
            return "ready";
        case PORT_STATUS_OFFLINE:
            return "offline (not connected or not responding)";
        case PORT_STATUS_PAPER_JAM:
            return "paper jam";
        case PORT_STATUS_PAPER_OUT:
            return "paper out";
        case PORT_STATUS_OUTPUT_BIN_FULL:
            return "output bin full";
        case PORT_STATUS_PAPER_PROBLEM:
            return "paper problem";
        case PORT_STATUS_NO_TONER:
            return "ink sheet problem";
        case PORT_STATUS_DOOR_OPEN:
            return "door open";
        case PORT_STATUS_USER_INTERVENTION:
            return "needs attention";
        case PORT_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case PORT_STATUS_TONER_LOW:
            return "ink sheet low";
        case PORT_STATUS_WARMING_UP:
            return "warming up or in error";
        case PORT_STATUS_POWER_SAVE:
            return "power save";
        default:
            return "state " + std::to_string(status);
    }
}

// What send shows as the job goes: the share delivered at every tenth, and
// each new state of an LPT/USB port as "lumetra: <port>: <state>".
class SendProgress {
  public:
    SendProgress(const luma::spooler::PrinterRecord& printer, bool quiet)
        : port_(luma::ToUtf8(printer.portName)),
          portStates_(MonitorForDriver(printer.driverName) == MonitorKind::LanguageMonitor),
          quiet_(quiet) {}

    void operator()(const PrintEvent& event) {
        if (quiet_) return;
        if (event.kind == PrintEvent::Delivering && event.totalBytes > 0) {
            const std::uint64_t percent = event.bytes * 100 / event.totalBytes;
            if (percent / 10 == shownPercent_ / 10) return;
            shownPercent_ = percent;
            std::cerr << "lumetra: sent " << percent << "% to " << port_ << "\n";
        }
        if (event.kind == PrintEvent::PortStatus && portStates_ &&
            luma::EqualsIgnoreCase(luma::ToUtf16(event.port), luma::ToUtf16(port_))) {
            if (lastState_ && *lastState_ == event.code) return;
            lastState_ = event.code;
            std::cerr << "lumetra: " << event.port << ": " << PortStatusWords(event.code)
                      << std::endl;
        }
    }

  private:
    std::string port_;
    bool portStates_;
    bool quiet_;
    std::uint64_t shownPercent_ = 101;
    std::optional<std::uint32_t> lastState_;
};

int RunSend(HostContext& context, const SendOptions& options) {
    SimulatedChoices printers;
    if (!options.scenario.empty()) printers.scenario = luma::sim::LoadScenario(options.scenario);
    if (!options.trace.empty()) printers.trace = options.trace;
    AttachSimulatedPrinters(context, printers);
    // As print names printers: the whole name or a unique part of it.
    const luma::spooler::PrinterRecord printer = ResolvePrinter(options.printer);
    UsePrinterMessageAnswers(options.onError);
    SendProgress progress(printer, context.quiet);
    const JobStart start{printer.name, luma::ToUtf16(options.job.filename().string()),
                         context.stateDir / "spool", 0,
                         [&progress](const PrintEvent& event) { progress(event); }};
    const auto job = PrintJob::OfStream(start, options.job);
    const JobAccount& account = job->Account();
    // What failed after the printer took the whole job (a sheet or the
    // trace that could not be written) is told after what was printed.
    std::optional<Error> afterDelivery;
    try {
        job->Finish();
    } catch (const Error& e) {
        if (e.Kind() == ErrorKind::Cancelled)
            throw Error::Cancelled("the job was cancelled at the printer; nothing more was sent");
        if (!account.delivering) throw;
        if (!account.delivered)
            throw Error(e.Kind(), e.Text() + "; check the printer and send the job again");
        afterDelivery = e;
    }
    if (!context.quiet)
        std::cout << "sent " << account.spoolBytes << " bytes to " << luma::ToUtf8(printer.name)
                  << "\n";
    for (const auto& sheet : account.sheets) std::cout << "printed " << sheet.string() << "\n";
    if (afterDelivery) throw *afterDelivery;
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
