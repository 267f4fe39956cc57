// The library's entry points: the module handle and the one export.
#include "platform/module.h"
#include "platform/resource.h"
#include "portmon/monitor_entry.h"
#include "ui/framework/module_handle.h"

LUMA_EXPORT_RESOURCES(lumaport);

LUMA_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) luma::framework::NoteResourceModule(module);
    return TRUE;
}

LUMA_EXPORT LPMONITOREX InitializePrintMonitor(LPWSTR registryRoot) {
    return luma::portmon::InitializeMonitor(registryRoot);
}
