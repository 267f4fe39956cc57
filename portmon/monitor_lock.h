// The one lock of the monitor: re-entrant, process-wide, held by every
// spooler entry but ReadPort, ConfigurePort and the monitor removal, also
// while a job waits for the printer.
#pragma once

namespace luma::portmon {

class MonitorLock {
  public:
    MonitorLock();
    ~MonitorLock();
    MonitorLock(const MonitorLock&) = delete;
    MonitorLock& operator=(const MonitorLock&) = delete;
};

}  // namespace luma::portmon
