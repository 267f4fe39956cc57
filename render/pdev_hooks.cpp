// Creating, completing, resetting and releasing the device instance, and its
// drawing surface.
#include <algorithm>
#include <cstring>

#include "platform/engine.h"
#include "platform/error.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "render/engine_records.h"
#include "render/fill_instance.h"
#include "render/hooks.h"
#include "render/page_geometry.h"
#include "render/plugin_module.h"

namespace luma::render {
namespace {

constexpr DWORD kModulePathUnits = 292;

// The plug-in's own file, opened again as the instance's resource module.
HANDLE OpenOwnFile() {
    WCHAR path[kModulePathUnits] = {};
    const DWORD length = GetModuleFileNameW(PluginModule(), path, kModulePathUnits);
    // On a path that does not fit, GetModuleFileNameW returns the buffer size, so a length equal
    // to it counts as failure too.
    if (length == 0 || length >= kModulePathUnits) return nullptr;  // a cut path names another file
    return LoadLibraryW(path);
}

void FreeInstance(DeviceInstance* d) {
    d->signature = d->endSignature = 0;  // a stale handle is refused, not used
    GlobalFree(d);
}

}  // namespace

// Builds the instance step by step: memory, resource module, settings, palette. Every failure
// releases what was acquired up to then and returns null, so a new step needs its own release in
// each later failure branch. The caller's buffers are filled from the finished parts of the
// instance.
DHPDEV DrvEnablePDEV(DEVMODEW* devMode, LPWSTR, ULONG patternCount, HSURF* patterns, ULONG capsSize,
                     ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV, LPWSTR,
                     HANDLE printer) {
    // GPTR clears the memory, so handles not yet set are null, which the release code tests for.
    auto* d = static_cast<DeviceInstance*>(GlobalAlloc(GPTR, sizeof(DeviceInstance)));
    if (!d) return nullptr;
    d->printer = printer;
    d->resourceModule = OpenOwnFile();
    if (!d->resourceModule) {
        FreeInstance(d);
        return nullptr;
    }
    if (!FillInstance(*d, devMode)) {
        EngFreeModule(d->resourceModule);
        FreeInstance(d);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (caps) {
        const GDIINFO gdiInfo = MakeGdiInfo(*d);
        // Copies no more than the caller's buffer holds, so a smaller GDIINFO is filled only as
        // far as it goes.
        std::memcpy(caps, &gdiInfo, std::min<std::size_t>(capsSize, sizeof gdiInfo));
    }
    if (d->palette) EngDeletePalette(d->palette);
    d->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!d->palette) {
        EngFreeModule(d->resourceModule);
        FreeInstance(d);
        return nullptr;
    }
    // Comes after the palette, so that MakeDevInfo is given an instance that already has one.
    if (devInfo) {
        const DEVINFO info = MakeDevInfo(*d);
        std::memcpy(devInfo, &info, std::min<std::size_t>(devInfoSize, sizeof info));
    }
    if (patterns)
        for (ULONG i = 0; i < patternCount; ++i) patterns[i] = nullptr;
    return HandleOf(d);
}

void DrvCompletePDEV(DHPDEV pdev, HDEV hdev) {
    // DrvEnableSurface passes this handle to EngAssociateSurface, so this call has to come before
    // it.
    if (DeviceInstance* d = ValidInstance(pdev)) d->engineDevice = hdev;
}

BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev) {
    // Nothing is carried over from the old instance; the answer only says whether both handles are
    // valid.
    return ValidInstance(oldPdev) && ValidInstance(newPdev) ? TRUE : FALSE;
}

void DrvDisablePDEV(DHPDEV pdev) {
    // The instance itself goes last, because the handles to release are read from it.
    DeviceInstance* d = ValidInstance(pdev);
    if (!d) return;
    // An engine that forgot DrvDisableSurface must not leave the band behind.
    if (d->surface) EngDeleteSurface(d->surface);
    if (d->palette) EngDeletePalette(d->palette);
    if (d->resourceModule) EngFreeModule(d->resourceModule);
    FreeInstance(d);
}

HSURF DrvEnableSurface(DHPDEV pdev) {
    DeviceInstance* d = ValidInstance(pdev);
    if (!d) return nullptr;
    // A repeated call replaces the surface. The field is cleared at once, so that a failure
    // further down does not leave a deleted handle for DrvDisablePDEV to delete again.
    if (d->surface) {
        EngDeleteSurface(d->surface);
        d->surface = nullptr;
    }
    // The surface is one band high, not one page: 1800 x 2700 dots give 192 rows.
    const SIZEL size{d->horzRes, BandHeightFor(d->horzRes, d->vertRes)};
    // With a null bits pointer the engine allocates the pixels itself.
    HBITMAP bitmap = EngCreateBitmap(size, SurfaceStride(d->horzRes), BMF_24BPP, 0, nullptr);
    if (!bitmap) return nullptr;
    HSURF surface = SurfaceOf(bitmap);
    if (!EngAssociateSurface(surface, d->engineDevice, HOOK_STRETCHBLT)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    // Tells the engine that the surface covers only part of the page, so it draws the page in
    // several passes.
    EngMarkBandingSurface(surface);
    // Stored only once every step has succeeded; the failure branch above deletes its own surface.
    d->surface = surface;
    return surface;
}

void DrvDisableSurface(DHPDEV pdev) {
    auto* d = InstanceOf(pdev);
    if (!d || !d->surface) return;
    EngDeleteSurface(d->surface);
    // Keeps DrvDisablePDEV from deleting the same surface a second time.
    d->surface = nullptr;
}

}  // namespace luma::render
