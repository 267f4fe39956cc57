#include "LangMonitor/monitor_state.h"

#include <atomic>
#include <mutex>

#include "platform/error.h"

namespace luma::langmon {
namespace {

HMODULE g_module = nullptr;
CRITICAL_SECTION g_lock;
std::mutex g_lockSetup;
std::atomic<bool> g_lockReady{false};
LangPort* g_ports = nullptr;
MonitorSettings g_settings;

}  // namespace

void AttachProcess(HMODULE module) {
    if (module) g_module = module;
    MonitorLock();
}

void DetachProcess() {
    // Only when the library leaves the process: nothing of it runs any more.
    std::lock_guard setup(g_lockSetup);
    if (g_lockReady.load(std::memory_order_relaxed)) DeleteCriticalSection(&g_lock);
    g_lockReady.store(false, std::memory_order_release);
}

HMODULE MonitorModule() { return g_module; }

MonitorSettings& Settings() { return g_settings; }

LPCRITICAL_SECTION MonitorLock() {
    if (!g_lockReady.load(std::memory_order_acquire)) {
        std::lock_guard setup(g_lockSetup);
        if (!g_lockReady.load(std::memory_order_relaxed)) {
            InitializeCriticalSection(&g_lock);
            g_lockReady.store(true, std::memory_order_release);
        }
    }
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

}  // namespace luma::langmon
