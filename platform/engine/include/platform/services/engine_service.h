// The graphics engine's C++ side: what the host, playing the engine, and the
// tests use besides the engine services a plug-in calls (platform/engine.h).
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "platform/engine_types.h"

namespace luma::engine {

// The engine's device for one device context: it knows the plug-in's
// instance, which EngAssociateSurface puts into the surface object.
HDEV CreateDevice(DHPDEV pdev);
bool DeleteDevice(HDEV hdev);
std::optional<DHPDEV> DeviceInstanceOf(HDEV hdev);

struct SurfaceState {
    HDEV hdev = nullptr;    // null until associated
    FLONG hooks = 0;        // the drawing calls the plug-in hooked
    bool banding = false;   // EngMarkBandingSurface was called
    bool ownsBits = false;  // the engine allocated the bits
};
std::optional<SurfaceState> QuerySurface(HSURF hsurf);

struct PaletteState {
    ULONG mode = 0;
    std::vector<ULONG> colors;
    FLONG red = 0, green = 0, blue = 0;
};
std::optional<PaletteState> QueryPalette(HPALETTE hpal);

// Test seams: while set, EngCreateBitmap or EngCreatePalette fails
// (ERROR_NOT_ENOUGH_MEMORY), as on a system out of memory.
void FailBitmapCreation(bool fail);
void FailPaletteCreation(bool fail);

// What is alive now, so that a test can see that a plug-in released all it made.
std::size_t LiveSurfaceCount();
std::size_t LivePaletteCount();
std::size_t LiveDeviceCount();

}  // namespace luma::engine
