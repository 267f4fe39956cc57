// The plug-in's entry: it remembers its own module for every resource load.
#include "platform/module.h"
#include "platform/resource.h"
#include "ui/framework/module_handle.h"

LUMA_EXPORT_RESOURCES(lumaui)

LUMA_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) luma::framework::NoteResourceModule(module);
    return TRUE;
}
