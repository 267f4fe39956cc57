// Delivery of a job's spool data to its printer, as the spooler does it: the
// port's monitor opened over the port (lumaport for an SCSI port, lumalangmon
// over the system's LPT/USB port monitor for USB and LPT ports), the data
// written in pieces, the port closed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/core/port_monitors.h"
#include "host/core/spool_reader.h"
#include "platform/types.h"

namespace luma::host {

// The spooler's job was cancelled (by the monitor, a person or the job).
bool SpoolerJobCancelled(DWORD jobId);

struct DeliveryProgress {
    std::uint64_t delivered = 0;  // bytes the monitor has taken
    std::uint64_t total = 0;
    std::uint64_t waitedMs = 0;  // how long the last write kept the job waiting
    bool failed = false;         // the last write failed: it was the delivery's last
};

struct DeliveryTarget {
    MonitorKind monitor;
    std::u16string portName;
    std::u16string printerName;
    DWORD jobId = 0;
    std::u16string documentName;
};

struct DeliveryWatch {
    // Asked before each piece: true stops the delivery there.
    std::function<bool()> cancelled;
    std::function<void(const DeliveryProgress&)> onProgress;  // after each write
    // While a write keeps the job waiting, how long it has: at 2, 4, 8 ...
    // seconds, from a thread of the delivery's own (never while onProgress runs).
    std::function<void(std::uint64_t waitedMs)> onWaiting;
};

// Returns once the monitor took every byte and closed the port. Throws
// luma::Error: Cancelled (through the watch, in the spooler, at a printer
// message, or by a reader that was stopped), Device when the port failed,
// System when the monitor cannot be started or the spool data not read.
// Whatever ends it after StartDocPort, the port's document is ended and the
// port closed, as the spooler does.
void DeliverJob(const DeliveryTarget& target, SpoolReader& spool, const DeliveryWatch& watch);

}  // namespace luma::host
