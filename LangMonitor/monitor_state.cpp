#include "monitor_state.h"

#include <mutex>

#include "platform/error.h"

namespace langmon {
namespace {

HMODULE g_module = nullptr;
CRITICAL_SECTION g_lock;
std::once_flag g_lockOnce;
LangPort* g_ports = nullptr;
MonitorSettings g_settings;

}  // namespace

void AttachProcess(HMODULE module) {
    if (module) g_module = module;
    MonitorLock();
}

HMODULE MonitorModule() { return g_module; }

MonitorSettings& Settings() { return g_settings; }

LPCRITICAL_SECTION MonitorLock() {
    std::call_once(g_lockOnce, [] { InitializeCriticalSection(&g_lock); });
    return &g_lock;
}

LangPort*& PortListHead() { return g_ports; }

LangPort* PortFromHandle(HANDLE handle) {
    // The handle is looked up in the list rather than dereferenced, so that a
    // stale or foreign value is refused instead of read.
    if (handle) {
        MonitorLockGuard lock;
        for (LangPort* port = g_ports; port; port = port->next)
            if (port == handle && port->signature == kPortSignature) return port;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

}  // namespace langmon
