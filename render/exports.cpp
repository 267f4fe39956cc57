// The plug-in's exports: what the engine looks up by name when it loads the
// file. Everything else is reached through the hook table.
#include <cstring>

#include "platform/engine_ddi.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/resource.h"
#include "render/hooks.h"
#include "render/plugin_module.h"

LUMA_EXPORT_RESOURCES(lumarender)

LUMA_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) luma::render::RememberPluginModule(module);
    return TRUE;
}

LUMA_EXPORT BOOL DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD bufferSize, PDWORD needed) {
    if (mode != DRVQUERY_USERMODE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (needed) *needed = sizeof(DWORD);
    if (!buffer || bufferSize < sizeof(DWORD)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const DWORD userMode = 1;
    std::memcpy(buffer, &userMode, sizeof userMode);
    return TRUE;
}

// The record the engine passes holds a pointer to the table, so it must be a
// whole 64-bit DRVENABLEDATA; a smaller one is not written into.
LUMA_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* data) {
    if (engineVersion < DDI_DRIVER_VERSION_NT5 || size < sizeof(DRVENABLEDATA) || !data) {
        SetLastError(ERROR_BAD_DRIVER_LEVEL);
        return FALSE;
    }
    data->iDriverVersion = DDI_DRIVER_VERSION_NT5;
    data->c = luma::render::kHookCount;
    data->pdrvfn = const_cast<DRVFN*>(luma::render::kHookTable);
    return TRUE;
}

LUMA_EXPORT void DrvDisableDriver() {}
