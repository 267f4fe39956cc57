// The ready-made printers of a state folder: one SCSI printer and the
// LPT/USB model twice (on USB001 and on LPT1), and the folder the printed
// sheets land in. Which device answers behind each port is not this file's
// business: the simulated printers (host/simulated) or real ones are
// attached to the platform's device names as a machine has its printers
// plugged in.
#pragma once

#include <filesystem>

#include "host/core/host_context.h"
#include "platform/scsi_backend.h"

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
// Where the SCSI printer answers: adapter 1, bus 0, target 4.
inline constexpr luma::devices::ScsiAddress kScsiPrinterAddress{1, 0, 4, 0};
inline constexpr char16_t kScsiDeviceName[] = u"\\\\.\\Scanner0";

// True when the state folder has all three printers.
bool ReadyMadePrintersInstalled();

// Adds the printers the state folder lacks (the SCSI one on the port that
// lumaport lists for the printer at 1:0:4, which must answer on its bus
// then) and the default printer. Throws luma::Error when they cannot be
// added.
void InstallReadyMadePrinters();

std::filesystem::path PrintoutsFolder(const HostContext& context);

}  // namespace luma::host
