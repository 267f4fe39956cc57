// Documents, pages and bands. A page is rendered in full-width bands from
// its bottom up; the page start goes out when banding begins, every band as
// soon as the engine has finished it, the page end right after the top band.
#include <cstring>

#include "render/band_image.h"
#include "render/band_processing.h"
#include "render/hooks.h"
#include "render/job_stream.h"
#include "render/stream_output.h"

namespace luma::render {
namespace {

// The instance of a hook's surface while a document is open; null otherwise
// (with ERROR_INVALID_PARAMETER when the instance itself is not valid).
DeviceInstance* OpenDocument(SURFOBJ* surface) {
    DeviceInstance* d = surface ? ValidInstance(surface->dhpdev) : ValidInstance(nullptr);
    return d && (d->flags & kDocumentOpen) ? d : nullptr;
}

BOOL Latch(const DeviceInstance& d) { return d.streamOk == 1 ? TRUE : FALSE; }

// Every band starts white, whatever the last one held.
void ClearSurface(SURFOBJ& surface) {
    if (surface.pvBits) std::memset(surface.pvBits, 0xFF, surface.cjBits);
}

bool HoldsBand(const SURFOBJ& surface, const DeviceInstance& d) {
    return surface.pvScan0 && surface.iBitmapFormat == BMF_24BPP &&
           surface.sizlBitmap.cx >= d.bandWidth && surface.sizlBitmap.cy >= d.bandHeight;
}

void EndPage(DeviceInstance& d) {
    if (!(d.flags & kPagePending)) return;
    d.flags &= ~kPagePending;
    PrinterOutput out(d);
    WritePageEnd(d, out);
}

}  // namespace

BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR, DWORD) {
    DeviceInstance* d = surface ? ValidInstance(surface->dhpdev) : ValidInstance(nullptr);
    if (!d) return FALSE;
    d->flags |= kDocumentOpen;
    d->flags &= ~kPagePending;
    d->streamOk = 1;
    // The surface holds no band of a page until banding begins.
    d->bandX = d->bandY = -1;
    return TRUE;
}

BOOL DrvStartPage(SURFOBJ* surface) {
    DeviceInstance* d = OpenDocument(surface);
    return d ? Latch(*d) : FALSE;
}

BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin) {
    DeviceInstance* d = OpenDocument(surface);
    if (!d) return FALSE;
    const LONG cy = surface->sizlBitmap.cy;
    if (cy <= 0 || d->vertRes <= 0) return FALSE;
    const LONG y0 = cy * ((d->vertRes + cy - 1) / cy - 1);
    if (origin) *origin = POINTL{0, y0};
    d->bandX = 0;
    d->bandY = y0;
    d->bandWidth = d->horzRes;
    d->bandHeight = d->vertRes - y0;
    ClearSurface(*surface);
    PrinterOutput out(*d);
    WritePageStart(*d, out);
    return Latch(*d);
}

BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin) {
    DeviceInstance* d = OpenDocument(surface);
    if (!d) return FALSE;
    if (d->bandY < 0 || !HoldsBand(*surface, *d)) {
        // No band of a page is in the surface: there is nothing to send.
        if (origin) *origin = POINTL{-1, -1};
        return Latch(*d);
    }
    d->flags |= kPagePending;
    ProcessBand(*d, *surface);
    {
        PrinterOutput out(*d);
        WriteBand(*d, BandOf(*surface, d->bandWidth, d->bandHeight), d->bandX, d->bandY, out);
    }
    const LONG cy = surface->sizlBitmap.cy;
    if (d->bandY == 0) {
        if (origin) *origin = POINTL{-1, -1};
        d->bandX = d->bandY = -1;
        EndPage(*d);
    } else {
        d->bandY -= cy;
        if (origin) *origin = POINTL{0, d->bandY};
        d->bandWidth = d->horzRes;
        d->bandHeight = cy;
    }
    ClearSurface(*surface);
    return Latch(*d);
}

BOOL DrvSendPage(SURFOBJ* surface) {
    DeviceInstance* d = OpenDocument(surface);
    if (!d) return FALSE;
    EndPage(*d);
    return Latch(*d);
}

BOOL DrvEndDoc(SURFOBJ* surface, FLONG) {
    DeviceInstance* d = OpenDocument(surface);
    if (!d) return FALSE;
    EndPage(*d);
    d->flags &= ~kDocumentOpen;
    return Latch(*d);
}

}  // namespace luma::render
