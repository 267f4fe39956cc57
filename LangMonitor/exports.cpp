// The library's exports: what the spooler looks up by name.
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "platform/module.h"
#include "platform/resource.h"

LUMA_EXPORT_RESOURCES(lumalangmon)

LUMA_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    // The platform sends no per-thread notifications, so there are none to
    // turn off; the lock and the module handle are all a process needs.
    if (reason == DLL_PROCESS_ATTACH) luma::langmon::AttachProcess(module);
    if (reason == DLL_PROCESS_DETACH) luma::langmon::DetachProcess();
    return TRUE;
}

LUMA_EXPORT LPMONITOREX InitializePrintMonitor(LPWSTR registryRoot) {
    return luma::langmon::InitializeLanguageMonitor(registryRoot);
}
