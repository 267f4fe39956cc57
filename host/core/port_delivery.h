// Delivery of a job's spool data to its printer, as the spooler does it: the
// port's monitor opened over the port (lumaport for an SCSI port, lumalangmon
// over the system's LPT/USB port monitor for USB and LPT ports), the data
// written in pieces, the port closed.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/types.h"

namespace luma::host {

struct DeliveryProgress {
    std::uint64_t delivered = 0;  // bytes the monitor has taken
    std::uint64_t total = 0;
    // How long the last write kept the job waiting; also told while a write
    // still waits (at 2, 4, 8, ... seconds, `delivered` unchanged).
    std::uint64_t waitedMs = 0;
};

struct DeliveryOutcome {
    bool completed = false;  // every byte taken and the port closed normally
    bool cancelled = false;  // the job was cancelled (by the user at a printer message)
    DWORD error = 0;         // the monitor's last error when it failed
    std::string failure;     // one line, when it failed
};

enum class MonitorKind { Scsi, LanguageMonitor };

struct DeliveryTarget {
    MonitorKind monitor;
    std::u16string portName;
    std::u16string printerName;
    DWORD jobId = 0;
    std::u16string documentName;
};

// Which monitor reads a printer's port: the SCSI model's driver goes through
// lumaport, the LPT/USB model's through lumalangmon.
MonitorKind MonitorForDriver(const std::u16string& driverName);

// `onProgress` is called after each write, and from a thread of the
// delivery's own while a write waits (never at the same time).
DeliveryOutcome DeliverJob(const DeliveryTarget& target, std::span<const std::uint8_t> data,
                           const std::function<void(const DeliveryProgress&)>& onProgress);

}  // namespace luma::host
