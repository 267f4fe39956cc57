// Bitmaps and surfaces of the graphics engine.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine_objects.h"
#include "platform/engine.h"
#include "platform/error.h"

namespace luma::engine {
namespace detail {

// Creates bitmaps, hands out their descriptors and keeps device data with them, using one shared
// live set as the record of valid handles. EngCreateBitmap checks the geometry, allocates pixels
// unless the caller brings them, fills the SURFOBJ and registers the surface. Association,
// marking, locking and deletion look the handle up in the set and report ERROR_INVALID_HANDLE if
// it is not there.
LiveSet<Surface>& Surfaces() {
    static LiveSet<Surface> surfaces;
    return surfaces;
}

}  // namespace detail

namespace {

std::atomic<bool> failBitmaps{false};
// The atomic increment gives bitmaps created at the same time different iUniq values.
std::atomic<ULONG> nextUniq{1};

ULONG BytesPerPixel(ULONG format) {
    switch (format) {
        case BMF_24BPP:
            return 3;
        case BMF_32BPP:
            return 4;
        default:
            return 0;
    }
}

// The largest bitmap the engine hands out: cjBits is a 32-bit count, and the
// signed row distance must hold a row.
constexpr unsigned long long kMaxBitmapBytes = 0x7FFFFFFFull;

}  // namespace

void FailBitmapCreation(bool fail) { failBitmaps = fail; }

std::optional<SurfaceState> QuerySurface(HSURF hsurf) {
    std::optional<SurfaceState> result;
    detail::Surfaces().With(detail::SurfaceFromHandle(hsurf),
                            [&](detail::Surface& s) { result = s.state; });
    return result;
}

std::size_t LiveSurfaceCount() { return detail::Surfaces().Count(); }

}  // namespace luma::engine

using luma::engine::detail::Surface;
using luma::engine::detail::SurfaceFromHandle;
using luma::engine::detail::Surfaces;

HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
    const ULONG bytesPerPixel = luma::engine::BytesPerPixel(iFormat);
    if (bytesPerPixel == 0 || sizl.cx <= 0 || sizl.cy <= 0 || lWidth < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Worked out in 64 bits so that the size test sees the true product: 70000 by 70000 pixels of
    // 4 bytes make 19600000000 bytes.
    const unsigned long long rowBytes = static_cast<unsigned long long>(sizl.cx) * bytesPerPixel;
    // Zero asks for rows padded to four bytes: 5 pixels of 3 bytes take 15, rounded up to 16. Any
    // other lWidth is a distance in bytes and is used as given.
    const unsigned long long stride =
        lWidth == 0 ? (rowBytes + 3) / 4 * 4 : static_cast<unsigned long long>(lWidth);
    // A shorter distance would make rows overlap. As there is at least one row, the size limit
    // also bounds stride, so its later cast to LONG keeps the value.
    if (stride < rowBytes ||
        stride * static_cast<unsigned long long>(sizl.cy) > luma::engine::kMaxBitmapBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (luma::engine::failBitmaps) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const std::size_t total =
        static_cast<std::size_t>(stride * static_cast<unsigned long long>(sizl.cy));
    auto* surface = new (std::nothrow) Surface;
    if (!surface) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    unsigned char* bits = static_cast<unsigned char*>(pvBits);
    if (!bits) {
        // Memory is zeroed unless BMF_NOZEROINIT is set; a buffer passed in pvBits keeps its
        // contents.
        bits = static_cast<unsigned char*>((fl & BMF_NOZEROINIT) ? std::malloc(total)
                                                                 : std::calloc(1, total));
        if (!bits) {
            delete surface;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Recorded only for memory allocated here. A buffer from the caller stays the caller's and
        // must outlive its use through the surface.
        surface->ownedBits = bits;
        surface->state.ownsBits = true;
    }
    SURFOBJ& so = surface->object;
    so.hsurf = luma::engine::detail::HandleOf(surface);
    so.sizlBitmap = sizl;
    so.cjBits = static_cast<ULONG>(total);
    so.pvBits = bits;
    const LONG delta = static_cast<LONG>(stride);
    if (fl & BMF_TOPDOWN) {
        so.pvScan0 = bits;
        so.lDelta = delta;
        so.fjBitmap = static_cast<USHORT>(BMF_TOPDOWN);
    } else {
        // The top row is stored last: with a stride of 16 and 3 rows, pvScan0 is bits + 32 and row
        // 2 lies at bits.
        so.pvScan0 = bits + (total - stride);
        so.lDelta = -delta;
    }
    so.iUniq = luma::engine::nextUniq++;
    so.iBitmapFormat = iFormat;
    so.iType = STYPE_BITMAP;
    Surfaces().Add(surface);
    return reinterpret_cast<HBITMAP>(surface);
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
    // Looked up before the surface, so an unknown device leaves the surface unchanged.
    auto pdev = luma::engine::DeviceInstanceOf(hdev);
    if (!pdev) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool done = Surfaces().With(SurfaceFromHandle(hsurf), [&](Surface& s) {
        // Stored twice: in the object for holders of the SURFOBJ, and in the state for
        // QuerySurface.
        s.object.hdev = hdev;
        s.object.dhpdev = *pdev;
        s.state.hdev = hdev;
        s.state.hooks = flHooks;
    });
    if (!done) SetLastError(ERROR_INVALID_HANDLE);
    return done ? TRUE : FALSE;
}

BOOL EngMarkBandingSurface(HSURF hsurf) {
    bool done =
        Surfaces().With(SurfaceFromHandle(hsurf), [](Surface& s) { s.state.banding = true; });
    if (!done) SetLastError(ERROR_INVALID_HANDLE);
    return done ? TRUE : FALSE;
}

BOOL EngDeleteSurface(HSURF hsurf) {
    Surface* surface = SurfaceFromHandle(hsurf);
    if (!Surfaces().Remove(surface)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The pixels came from malloc or calloc and so need free, while the surface came from new.
    std::free(surface->ownedBits);
    delete surface;
    return TRUE;
}

SURFOBJ* EngLockSurface(HSURF hsurf) {
    SURFOBJ* object = nullptr;
    // The pointer leads into the Surface itself, so it is valid only until EngDeleteSurface.
    if (!Surfaces().With(SurfaceFromHandle(hsurf), [&](Surface& s) { object = &s.object; }))
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}

// Locking keeps no count, so there is nothing to release.
void EngUnlockSurface(SURFOBJ*) {}
