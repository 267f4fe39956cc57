// ReadPort and GetPrinterDataFromPort: what passes to the lower monitor as it
// is, and the memory query.
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "LangMonitor/status_thread.h"
#include "platform/error.h"
#include "platform/sync.h"

namespace luma::langmon {
namespace {

// Folds only a to z; other characters, accented letters included, must match exactly.
WCHAR Fold(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }

bool SameText(LPCWSTR a, const char16_t* b) {
    for (; *a && *b; ++a, ++b)
        if (Fold(*a) != Fold(*b)) return false;
    // The loop also stops when one text ends first; comparing the last characters then rejects a
    // mere prefix, because only two terminators are equal.
    return *a == *b;
}

}  // namespace

BOOL ReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
    LangPort* port = PortFromHandle(handle);
    if (!port) return FALSE;
    // The monitor lock is no longer held here, so a slow read does not stop other ports from using
    // the list.
    return port->lower.pfnReadPort(port->lowerPort, buffer, size, read);
}

BOOL GetPrinterDataFromPort(HANDLE handle, DWORD controlId, LPWSTR valueName, LPWSTR inBuffer,
                            DWORD inSize, LPWSTR outBuffer, DWORD outSize, LPDWORD returned) {
    LangPort* port = PortFromHandle(handle);
    if (!port) return FALSE;
    // A nonzero control code belongs to the lower monitor and is forwarded with its arguments
    // unchanged; zero means a query by value name, handled below.
    if (controlId != 0) {
        if (!port->lower.pfnGetPrinterDataFromPort) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return port->lower.pfnGetPrinterDataFromPort(
            port->lowerPort, controlId, valueName, inBuffer, inSize, outBuffer, outSize, returned);
    }
    if (!valueName ||
        (!SameText(valueName, u"Installed Memory") && !SameText(valueName, u"Available Memory"))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The token is free only while no job runs on the port.
    WaitForSingleObject(port->portReady, INFINITE);
    // The event resets itself when a wait succeeds, so the token just taken must be given back.
    // Otherwise the next StartDocPort would wait for it without end.
    SetEvent(port->portReady);
    // The flag comes from the latest model check: a port whose printer gave no status answer gets
    // no thread from this query.
    if (port->flags.Has(kPortStatusCapable) && !port->flags.Has(kPortThreadRun))
        StartStatusThread(port);
    return FALSE;
}

}  // namespace luma::langmon
