/*
 * Builds the simulated printers of this process and makes the spooler know them.
 * EnsurePrinterSetup prepares the folder, the outputs and the optional trace, attaches the
 * devices, and then creates whichever ready-made printers are absent. One record shared by the
 * whole process holds the result. OutputFor reads it later, going from a printer's name through
 * its driver and port to the output behind it.
 */
#include "host/core/printer_setup.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <vector>

#include "host/core/command_error.h"
#include "host/core/port_delivery.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/monitor.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

constexpr std::size_t kSheetsKept = 4;

// Made on first use and kept for the process. EnsurePrinterSetup returns a reference to this same
// object, so a later setup also changes what earlier callers see through theirs.
AttachedPrinters& Attached() {
    static AttachedPrinters attached;
    return attached;
}

// Local date and time to the second, 15 characters in all, with the largest unit first so that
// sheets sort by name in the order of their runs.
std::string RunPrefix() {
    auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// The port lumaport keeps for the printer it found, from its port list.
std::u16string ScsiPortFromMonitor() {
    HMODULE monitor = LoadLibraryW(u"lumaport.so");
    if (!monitor)
        throw CommandError("cannot load lumaport.so beside the program; build the project first");
    auto initialize = reinterpret_cast<InitializePrintMonitorProc>(
        GetProcAddress(monitor, "InitializePrintMonitor"));
    if (!initialize)
        throw CommandError("lumaport.so has no InitializePrintMonitor; rebuild the project");
    // The entry point takes a writable string, so the constant key is copied.
    std::u16string key = kScsiMonitorKey;
    LPMONITOREX table = initialize(key.data());
    DWORD needed = 0, returned = 0;
    // This call passes no buffer and only asks for the size needed, so its result is not checked;
    // the second call, with the buffer, is the one that counts.
    table->Monitor.pfnEnumPorts(nullptr, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buffer(needed ? needed : 1);
    std::u16string port;
    if (table->Monitor.pfnEnumPorts(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()),
                                    &needed, &returned)) {
        // For adapter 1, bus 0, target 4 this becomes "(1:0:4)". The opening parenthesis matters:
        // without it the text would also be found in "(11:0:4)".
        std::string wanted(1, '(');
        wanted.append(std::to_string(kScsiPrinterAddress.portNumber)).append(1, ':');
        wanted.append(std::to_string(kScsiPrinterAddress.pathId)).append(1, ':');
        wanted.append(std::to_string(kScsiPrinterAddress.targetId)).append(1, ')');
        auto* ports = reinterpret_cast<PORT_INFO_1W*>(buffer.data());
        for (DWORD i = 0; i < returned; ++i) {
            std::u16string name = ports[i].pName;
            // The name is copied because pName belongs to the enumeration and must not be used
            // once the buffer is gone. If several ports match, the last one is kept.
            if (luma::ToUtf8(name).find(wanted) != std::string::npos) port = name;
        }
    }
    // The monitor stays loaded: the spooler keeps its monitors for the process.
    if (port.empty())
        throw CommandError("lumaport lists no port for the SCSI printer at " +
                           std::to_string(kScsiPrinterAddress.portNumber) + ":0:4");
    return port;
}

void CreateReadyMadePrinters() {
    auto& spooler = luma::spooler::Spooler::Instance();
    bool created = false;
    if (!spooler.FindPrinter(kScsiPrinterName)) {
        created |= spooler.AddPrinter({kScsiPrinterName,
                                       kScsiDriverName,
                                       ScsiPortFromMonitor(),
                                       u"SCSI model, simulated",
                                       {}});
    }
    if (!spooler.FindPrinter(kLptPrinterName)) {
        created |= spooler.AddPrinter(
            {kLptPrinterName, kLptDriverName, kLptPortName, u"LPT/USB model, simulated", {}});
    }
    // Added to older state folders too: it takes nothing from the other two.
    if (!spooler.FindPrinter(kParallelPrinterName)) {
        // The result is left out of `created`, so adding only this printer to an existing folder
        // does not change the default the user has chosen.
        spooler.AddPrinter({kParallelPrinterName,
                            kLptDriverName,
                            kParallelPortName,
                            u"LPT/USB model on a parallel port, simulated",
                            {}});
    }
    // The SCSI printer becomes the default when one of the first two printers was just created,
    // when there is no default, or when the default names a printer that no longer exists.
    // Otherwise the user's choice stands.
    auto current = spooler.DefaultPrinter();
    if (created || !current || !spooler.FindPrinter(*current))
        spooler.SetDefaultPrinter(kScsiPrinterName);
}

}  // namespace

std::filesystem::path PrintoutsFolder(const HostContext& context) {
    return context.stateDir / "printouts";
}

const AttachedPrinters& EnsurePrinterSetup(const HostContext& context,
                                           const SetupChoices& choices) {
    auto& attached = Attached();
    std::filesystem::path folder = choices.printouts.value_or(PrintoutsFolder(context));
    // A folder that already exists is not an error here, so the call can be repeated on every
    // start.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        throw CommandError("cannot make the printouts folder " + folder.string() + ": " +
                           ec.message());

    luma::sim::Scenario scenario = choices.scenario.value_or(luma::sim::Scenario{});
    // The address is set over whatever the scenario holds, because ScsiPortFromMonitor looks for
    // the port at exactly this address.
    scenario.scsi.address = kScsiPrinterAddress;
    // The three printers share a folder, so each adds its own ending to the common prefix: "run"
    // gives "run-scsi", "run-usb" and "run-lpt1", and their sheets do not collide.
    const std::string prefix = choices.sheetPrefix.empty() ? RunPrefix() : choices.sheetPrefix;
    attached.printouts = folder;
    attached.scsiSheetPrefix = prefix + "-scsi";
    attached.lptSheetPrefix = prefix + "-usb";
    attached.parallelSheetPrefix = prefix + "-lpt1";
    auto scsiOutput = std::make_shared<luma::sim::PrintOutput>(folder, attached.scsiSheetPrefix);
    auto lptOutput = std::make_shared<luma::sim::PrintOutput>(folder, attached.lptSheetPrefix);
    auto parallelOutput =
        std::make_shared<luma::sim::PrintOutput>(folder, attached.parallelSheetPrefix);
    // The files are the record; memory keeps only the last few sheets.
    scsiOutput->SetKeptSheets(kSheetsKept);
    lptOutput->SetKeptSheets(kSheetsKept);
    parallelOutput->SetKeptSheets(kSheetsKept);
    // Cleared first so that a second setup without a trace does not go on using the trace of the
    // one before.
    attached.trace = nullptr;
    if (choices.trace) {
        attached.trace = std::make_shared<luma::sim::Trace>();
        if (!attached.trace->OpenFile(*choices.trace))
            throw CommandError("cannot write the trace file " + choices.trace->string());
    }
    attached.scsi =
        std::make_shared<luma::sim::ScsiPrinter>(scenario.scsi, scsiOutput, attached.trace);
    // Both LPT/USB printers are built from the same scenario, so its faults apply to each, but
    // they are separate objects with separate outputs. All three printers write to the one trace.
    attached.lpt = std::make_shared<luma::sim::LptPrinter>(scenario.lpt, lptOutput, attached.trace);
    attached.parallel =
        std::make_shared<luma::sim::LptPrinter>(scenario.lpt, parallelOutput, attached.trace);
    // The devices must be attached before the printers are created: the SCSI printer takes its
    // port from lumaport, which lists a port for a printer it has found.
    luma::devices::AttachScsiDevice(kScsiDeviceName, attached.scsi);
    luma::devices::AttachParallelDevice(kLptPortName, attached.lpt);
    luma::devices::AttachParallelDevice(kParallelPortName, attached.parallel);

    CreateReadyMadePrinters();
    return attached;
}

// The pointer is borrowed from the attached printer. A later EnsurePrinterSetup replaces that
// printer, so ask again after it instead of keeping the old pointer.
luma::sim::PrintOutput* OutputFor(const std::u16string& printerName) {
    auto& attached = Attached();
    auto& spooler = luma::spooler::Spooler::Instance();
    auto printer = spooler.FindPrinter(printerName);
    if (!printer) return nullptr;
    // What stands behind the port the printer's monitor reaches, whatever the
    // driver is called: a printer of another driver name on USB001 prints on
    // the simulated printer there all the same.
    if (MonitorForDriver(printer->driverName) == MonitorKind::Scsi) {
        // The SCSI port has no fixed name, unlike USB001 and LPT1, so it is read from the
        // ready-made printer. Another SCSI printer on the same port shares its output; if the
        // ready-made one has been removed, the answer is null.
        const auto scsi = spooler.FindPrinter(kScsiPrinterName);
        const bool ownPort = scsi && luma::EqualsIgnoreCase(printer->portName, scsi->portName);
        // The attached printers are null until EnsurePrinterSetup has run in this process, and
        // then the answer is null as well.
        return ownPort && attached.scsi ? &attached.scsi->Output() : nullptr;
    }
    if (luma::EqualsIgnoreCase(printer->portName, kLptPortName) && attached.lpt)
        return &attached.lpt->Output();
    if (luma::EqualsIgnoreCase(printer->portName, kParallelPortName) && attached.parallel)
        return &attached.parallel->Output();
    return nullptr;
}

}  // namespace luma::host
