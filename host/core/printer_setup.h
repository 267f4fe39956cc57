// The ready-made printers of a state folder: one SCSI printer and the
// LPT/USB model twice (on USB001 and on LPT1), each with its simulated
// printer attached, and the folder the printed sheets land in.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/core/host_context.h"
#include "sim/lpt_printer.h"
#include "sim/scenario.h"
#include "sim/scsi_printer.h"

namespace luma::host {

inline constexpr char16_t kScsiPrinterName[] = u"VELDRAN LUMETRA-DX(SCSI)";
inline constexpr char16_t kLptPrinterName[] = u"VELDRAN LUMETRA-DX(LPT/USB)";
inline constexpr char16_t kScsiDriverName[] = u"VELDRAN LUMETRA-DX(SCSI)";
inline constexpr char16_t kLptDriverName[] = u"VELDRAN LUMETRA-DX(LPT/USB)";
inline constexpr char16_t kLptPortName[] = u"USB001";
// The same model on a parallel port, where the language monitor negotiates
// ECP, pauses after the print command and reads the device ID at the end.
inline constexpr char16_t kParallelPrinterName[] = u"VELDRAN LUMETRA-DX(LPT1)";
inline constexpr char16_t kParallelPortName[] = u"LPT1";
// Where the simulated SCSI printer answers: adapter 1, bus 0, target 4.
inline constexpr luma::devices::ScsiAddress kScsiPrinterAddress{1, 0, 4, 0};
inline constexpr char16_t kScsiDeviceName[] = u"\\\\.\\Scanner0";
// The monitors' keys below the local-machine hive, as the spooler passes them.
inline constexpr char16_t kScsiMonitorKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\VELDRAN LUMET SCSI Print Monitor";
inline constexpr char16_t kLangMonitorKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\VELDRAN LUMET Language Monitor";

struct SetupChoices {
    std::optional<std::filesystem::path> printouts;  // else <state>/printouts
    std::optional<luma::sim::Scenario> scenario;     // faults of the simulated printers
    std::string sheetPrefix;                         // else one of this run's own
    std::optional<std::filesystem::path>
        trace;  // the wire trace of both printers, one JSON line each
};

struct AttachedPrinters {
    std::filesystem::path printouts;
    std::string scsiSheetPrefix;  // sheets are <printouts>/<prefix>-NNNN.png and .json
    std::string lptSheetPrefix;
    std::string parallelSheetPrefix;
    std::shared_ptr<luma::sim::ScsiPrinter> scsi;
    std::shared_ptr<luma::sim::LptPrinter> lpt;       // on USB001
    std::shared_ptr<luma::sim::LptPrinter> parallel;  // on LPT1
    std::shared_ptr<luma::sim::Trace> trace;          // null without a trace file
};

// On first use creates the three printers (the SCSI one on the port that
// lumaport lists for its printer), the printouts folder and the default
// printer, all kept in the state folder. In every process it attaches the
// simulated printers; a second call with new choices attaches fresh ones.
// Throws CommandError when the state cannot be made.
const AttachedPrinters& EnsurePrinterSetup(const HostContext& context,
                                           const SetupChoices& choices = {});

std::filesystem::path PrintoutsFolder(const HostContext& context);

// Which simulated printer stands behind a printer of the setup (null for others).
luma::sim::PrintOutput* OutputFor(const std::u16string& printerName);

}  // namespace luma::host
