// The port monitors of this process, as the spooler keeps them: each library
// loaded and started (InitializePrintMonitor) once, on first use, and kept
// for the process. Setting up the printers, listing ports and delivering
// jobs all use the same started monitor.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/monitor.h"

namespace luma::host {

// The monitors' keys below the local-machine hive, as the spooler passes them.
inline constexpr char16_t kScsiMonitorKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\VELDRAN LUMET SCSI Print Monitor";
inline constexpr char16_t kLangMonitorKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\VELDRAN LUMET Language Monitor";

// lumaport reads an SCSI port; lumalangmon reads an LPT/USB port over the
// system's port monitor.
enum class MonitorKind { Scsi, LanguageMonitor };

// Which monitor reads a printer's port: the SCSI model's driver goes through
// lumaport, the LPT/USB model's through lumalangmon.
MonitorKind MonitorForDriver(const std::u16string& driverName);

// The monitor's table, started on first use. Throws luma::Error (System)
// when the library is missing or does not start.
MONITOR& StartedMonitor(MonitorKind kind);

// The ports lumaport lists (EnumPorts level 1). Throws luma::Error.
std::vector<std::u16string> ScsiMonitorPorts();

// lumaport's port for the printer at "H:C:T" ("1:0:4"), from its port list.
std::optional<std::u16string> ScsiPortAt(const std::string& address);

}  // namespace luma::host
