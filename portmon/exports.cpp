// The library's entry points: the module handle and the one export.
#include "monitor_entry.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "ui/module_handle.h"

LUMA_EXPORT_RESOURCES(lumaport);

LUMA_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) lumaui::NoteResourceModule(module);
    return TRUE;
}

LUMA_EXPORT LPMONITOREX InitializePrintMonitor(LPWSTR registryRoot) {
    return luma::portmon::InitializeMonitor(registryRoot);
}
