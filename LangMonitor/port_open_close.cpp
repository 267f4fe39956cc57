// OpenPortEx and ClosePort: the port record's life.
#include <cstring>
#include <new>

#include "LangMonitor/job_list.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "LangMonitor/status_thread.h"
#include "platform/error.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

inline constexpr DWORD kClosePause = 500;

std::size_t TextLength(LPCWSTR text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

WCHAR Fold(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

// Ignores the case of A to Z, so "lpt1:" and "LPT1:" name the same port.
bool SameName(LPCWSTR a, LPCWSTR b) {
    for (; *a && *b; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    return *a == *b;
}

// USB ports are named USBnnn: exactly six characters beginning with "USB".
DWORD IsUsbName(LPCWSTR name) {
    // The length test comes first and makes the three index reads valid. "USB001" gives 1, while
    // "USB001:" with seven characters gives 0; case counts, and the last three characters are not
    // examined.
    return TextLength(name) == 6 && name[0] == u'U' && name[1] == u'S' && name[2] == u'B' ? 1 : 0;
}

// Lists the entries a port cannot work without. pfnEndDocPort and pfnGetPrinterDataFromPort may be
// null, and their callers test for that.
bool LowerTableComplete(const MONITOR* lower) {
    return lower && lower->pfnOpenPort && lower->pfnStartDocPort && lower->pfnWritePort &&
           lower->pfnReadPort && lower->pfnClosePort;
}

// The port must already be out of the list, with its jobs freed and no thread using it, since
// nothing here checks that.
void FreePort(LangPort* port) {
    if (port->portReady) CloseHandle(port->portReady);
    port->signature = 0;
    delete[] port->name;
    delete port;
}

// Walks the links rather than the records, so the head needs no special case; a port that is not
// listed changes nothing.
void Unlink(LangPort* port) {
    MonitorLockGuard lock;
    for (LangPort** at = &PortListHead(); *at; at = &(*at)->next)
        if (*at == port) {
            *at = port->next;
            break;
        }
}

}  // namespace

BOOL OpenPortEx(LPWSTR portName, LPWSTR, PHANDLE handle, LPMONITOR lower) {
    if (!LowerTableComplete(lower)) {
        SetLastError(ERROR_INVALID_PRINT_MONITOR);
        return FALSE;
    }
    if (!portName || !*portName || !handle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LangPort* port = nullptr;
    {
        // Search and insertion share one lock, so two simultaneous opens of the same name cannot
        // both succeed.
        MonitorLockGuard lock;
        for (LangPort* p = PortListHead(); p; p = p->next)
            if (SameName(p->name, portName)) {
                SetLastError(ERROR_BUSY);
                return FALSE;
            }
        port = new (std::nothrow) LangPort{};
        std::size_t length = TextLength(portName);
        WCHAR* name = port ? new (std::nothrow) WCHAR[length + 1] : nullptr;
        // Resets itself after each wait and starts signalled, so the token is free for the first
        // job. Each allocation is tried only if the one before succeeded, so testing this last
        // handle covers all three.
        HANDLE ready = name ? CreateEventW(nullptr, FALSE, TRUE, nullptr) : nullptr;
        if (!ready) {
            delete[] name;
            delete port;
            SetLastError(ERROR_OUTOFMEMORY);
            return FALSE;
        }
        std::memcpy(name, portName, (length + 1) * sizeof(WCHAR));
        port->name = name;
        port->portReady = ready;
        port->next = PortListHead();
        // Listed before the lower port is opened: the name is reserved while the lower monitor
        // works outside the lock.
        PortListHead() = port;
    }
    port->isUsb = IsUsbName(portName);
    HANDLE lowerPort = nullptr;
    if (!lower->pfnOpenPort(portName, &lowerPort)) {
        DWORD error = GetLastError();
        // Unlinked before it is freed, so that no search of the list can meet a deleted record;
        // this also makes the name available again.
        Unlink(port);
        FreePort(port);
        SetLastError(error);
        return FALSE;
    }
    port->lowerPort = lowerPort;
    // The table is copied, so the port does not depend on the caller keeping its own.
    port->lower = *lower;
    *handle = port;
    // Started last, when the lower handle and table are in place. The result is not examined: the
    // port opens even without a thread, and StartDocPort tries again for a printer that reports
    // status.
    StartStatusThread(port);
    return TRUE;
}

// The order matters: the thread ends before the lower port it may use is closed, and the record
// leaves the list before its jobs and memory go. From then on PortFromHandle refuses the old
// handle.
BOOL ClosePort(HANDLE handle) {
    LangPort* port = PortFromHandle(handle);
    if (!port) return FALSE;
    port->flags.Clear(kPortJobActive);
    // Wait for any thread still alive, also one already on its way out: it
    // must not outlive the record.
    StopStatusThread(port, kClosePause, INFINITE);
    if (port->lower.pfnClosePort) port->lower.pfnClosePort(port->lowerPort);
    Unlink(port);
    FreeAllJobs(port);
    FreePort(port);
    return TRUE;
}

}  // namespace luma::langmon
