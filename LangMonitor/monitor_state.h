// What the language monitor keeps for the whole process: its module (for its
// strings), its settings from the registry, the monitor lock and the list of
// open ports.
#pragma once

#include "LangMonitor/lang_port.h"
#include "platform/sync.h"
#include "platform/types.h"

namespace luma::langmon {

struct MonitorSettings {
    DWORD ecpNegoTime = 200;
    DWORD readTimeout = 60000;
    DWORD writeTimeout = 10000;
};

// Called when the library is loaded into a process. Safe to call again.
void AttachProcess(HMODULE module);
// Called when the library leaves the process.
void DetachProcess();
HMODULE MonitorModule();

MonitorSettings& Settings();

// The process-wide lock over the port list and each port's job list.
LPCRITICAL_SECTION MonitorLock();

class MonitorLockGuard {
  public:
    MonitorLockGuard() { EnterCriticalSection(MonitorLock()); }
    ~MonitorLockGuard() { LeaveCriticalSection(MonitorLock()); }
    MonitorLockGuard(const MonitorLockGuard&) = delete;
    MonitorLockGuard& operator=(const MonitorLockGuard&) = delete;
};

// The head of the port list (newest first). Only under the monitor lock.
LangPort*& PortListHead();

// The port behind a handle the spooler gave back, or null (and
// ERROR_INVALID_PARAMETER) when the handle is null, not a port of this
// monitor, or carries another signature.
LangPort* PortFromHandle(HANDLE handle);

}  // namespace luma::langmon
