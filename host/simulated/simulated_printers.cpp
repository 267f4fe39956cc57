/*
 * Builds three simulated printers, one SCSI and two of the LPT model, and connects them to the
 * host. AttachSimulatedPrinters makes the folder, trace and outputs, then the printers, attaches
 * them as devices, and last installs the ready-made printers and registers a SheetReport for each
 * port. Each report reads the same PrintOutput its printer was built with. The set is held in one
 * record for the whole process, which a later call fills anew. EnsureReadyMadePrinters goes
 * through all this only when the printers are not installed yet.
 */
#include "host/simulated/simulated_printers.h"

#include <chrono>
#include <ctime>
#include <system_error>

#include "error/error.h"
#include "host/core/printer_setup.h"
#include "host/core/sheet_report.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"
#include "platform/services/spooler_service.h"

namespace luma::host {
namespace {

// Made on first use and kept until the process ends, so the reference handed out stays valid, but
// it shows the newest set after another attach.
SimulatedPrinters& Attached() {
    static SimulatedPrinters attached;
    return attached;
}

// Local time down to the second, 15 characters such as "YYYYMMDD-HHMMSS", so sheet names sort by
// the time of the run.
std::string RunPrefix() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// A simulated printer's filed sheets, told to the host in its own terms.
class SimulatedSheets : public SheetReport {
  public:
    SimulatedSheets(std::shared_ptr<luma::sim::PrintOutput> output,
                    std::shared_ptr<luma::sim::Trace> trace)
        : output_(std::move(output)), trace_(std::move(trace)) {}

    std::filesystem::path Folder() const override { return output_->Directory(); }
    std::size_t Mark() const override { return output_->Prints(); }
    // Reports the sheets numbered above `mark`, which the caller takes from Mark() before
    // printing: with a mark of 3, sheets 4 and 5 are told and 3 is not. All pictures are listed,
    // but only the first error is kept.
    FiledSheets Since(std::size_t mark) override {
        FiledSheets sheets;
        for (const luma::sim::FiledSheet& filed : output_->Filed()) {
            if (filed.number <= mark) continue;
            if (!filed.png.empty()) sheets.files.push_back(filed.png);
            if (!filed.error.empty() && !sheets.failure)
                sheets.failure = Error::System(filed.error);
        }
        try {
            // Flushed with each report, so the trace is written out by the time the host has its
            // answer. A failure here does not replace a sheet's own.
            if (trace_) trace_->Flush();
        } catch (const Error& e) {
            if (!sheets.failure) sheets.failure = e;
        }
        return sheets;
    }

  private:
    std::shared_ptr<luma::sim::PrintOutput> output_;
    std::shared_ptr<luma::sim::Trace> trace_;
};

std::shared_ptr<luma::sim::PrintOutput> Output(const std::filesystem::path& folder,
                                               const std::string& prefix, std::size_t kept) {
    auto output = std::make_shared<luma::sim::PrintOutput>(folder, prefix);
    // The files are the record; memory keeps only the last few sheets.
    output->SetKeptSheets(kept);
    return output;
}

}  // namespace

const SimulatedPrinters& AttachSimulatedPrinters(const HostContext& context,
                                                 const SimulatedChoices& choices) {
    SimulatedPrinters& attached = Attached();
    const std::filesystem::path folder = choices.printouts.value_or(PrintoutsFolder(context));
    std::error_code ec;
    // A folder that is already there is no error; `ec` is set only when it could not be made.
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw Error::System("cannot make the printouts folder " + folder.string() + ": " +
                            ec.message());
    luma::sim::Scenario scenario = choices.scenario.value_or(luma::sim::Scenario{});
    // Set even when the caller's scenario has another address, so that the printer answers at the
    // host's fixed one.
    scenario.scsi.address = kScsiPrinterAddress;
    const std::string prefix = choices.sheetPrefix.empty() ? RunPrefix() : choices.sheetPrefix;
    std::shared_ptr<luma::sim::Trace> trace;
    if (choices.trace) {
        trace = std::make_shared<luma::sim::Trace>();
        trace->OpenFile(*choices.trace);
    }
    // The endings keep the three printers' files apart in one folder: the prefix "run" gives
    // "run-scsi", "run-usb" and "run-lpt1".
    const auto scsiOutput = Output(folder, prefix + "-scsi", choices.sheetsKept);
    const auto lptOutput = Output(folder, prefix + "-usb", choices.sheetsKept);
    const auto parallelOutput = Output(folder, prefix + "-lpt1", choices.sheetsKept);
    // The shared record is changed only from here on, so a folder or trace file that fails above
    // leaves the former set in place.
    attached.printouts = folder;
    attached.trace = trace;
    attached.scsi = std::make_shared<luma::sim::ScsiPrinter>(scenario.scsi, scsiOutput, trace);
    attached.lpt = std::make_shared<luma::sim::LptPrinter>(scenario.lpt, lptOutput, trace);
    // Has the same settings as the USB printer but an output of its own, so their sheets are
    // counted separately.
    attached.parallel =
        std::make_shared<luma::sim::LptPrinter>(scenario.lpt, parallelOutput, trace);
    luma::devices::AttachScsiDevice(kScsiDeviceName, attached.scsi);
    luma::devices::AttachParallelDevice(kLptPortName, attached.lpt);
    luma::devices::AttachParallelDevice(kParallelPortName, attached.parallel);

    // Must come after the devices are attached, since the SCSI printer's port is looked for during
    // installation.
    InstallReadyMadePrinters();
    // The SCSI port's name is asked of the spooler once the printer is installed; the other two
    // ports have fixed names.
    const auto scsi = luma::spooler::Spooler::Instance().FindPrinter(kScsiPrinterName);
    SetSheetReport(scsi->portName, std::make_shared<SimulatedSheets>(scsiOutput, trace));
    SetSheetReport(kLptPortName, std::make_shared<SimulatedSheets>(lptOutput, trace));
    SetSheetReport(kParallelPortName, std::make_shared<SimulatedSheets>(parallelOutput, trace));
    return attached;
}

void EnsureReadyMadePrinters(const HostContext& context) {
    // With the printers installed, no simulated device is attached and no printouts folder is
    // made.
    if (ReadyMadePrintersInstalled())
        InstallReadyMadePrinters();
    else
        AttachSimulatedPrinters(context);
}

}  // namespace luma::host
