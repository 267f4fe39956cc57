// The simulated printers plugged in behind the ready-made printers' ports,
// as a machine has its printers plugged in: the SCSI model answering at
// 1:0:4 as \\.\Scanner0, the LPT/USB model on USB001 and again on LPT1. They
// reach the host only through the platform's device backends and through
// the sheet report each registers under its port (host/core/sheet_report.h).
// `lumetra` and lumetra-app attach them; lumetra-core knows nothing of them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/core/host_context.h"
#include "sim/lpt_printer.h"
#include "sim/scenario.h"
#include "sim/scsi_printer.h"
#include "sim/trace.h"

namespace luma::host {

struct SimulatedChoices {
    std::optional<std::filesystem::path> printouts;  // else <state>/printouts
    std::optional<luma::sim::Scenario> scenario;     // faults of the simulated printers
    std::string sheetPrefix;                         // else one of this run's own
    std::optional<std::filesystem::path> trace;  // the wire trace of all three, one JSON line each
    std::size_t sheetsKept = 4;  // the last sheets each printer keeps in memory, besides the files
};

struct SimulatedPrinters {
    std::filesystem::path printouts;
    std::shared_ptr<luma::sim::ScsiPrinter> scsi;
    std::shared_ptr<luma::sim::LptPrinter> lpt;       // on USB001
    std::shared_ptr<luma::sim::LptPrinter> parallel;  // on LPT1
    std::shared_ptr<luma::sim::Trace> trace;          // null without a trace file
};

// Attaches fresh simulated printers (sheets are <printouts>/<prefix>-scsi-NNNN.png,
// -usb- and -lpt1-, with their .json), installs the ready-made printers the
// state folder lacks and registers the sheet reports. Throws luma::Error
// when the printouts folder, the trace file or the printers cannot be made.
const SimulatedPrinters& AttachSimulatedPrinters(const HostContext& context,
                                                 const SimulatedChoices& choices = {});

// For a verb that needs the printers but no device behind them (a dialog,
// a capability, a record): the state folder's printers as they are. Only a
// state folder without them yet gets the simulated printers plugged in, for
// lumaport to find the SCSI printer's port while they are installed.
void EnsureReadyMadePrinters(const HostContext& context);

}  // namespace luma::host
