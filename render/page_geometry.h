// The page as the engine sees it, computed from the working settings record.
#pragma once

#include "render/device_instance.h"
#include "settings/driver_devmode.h"

namespace luma::render {

// Fills the geometry fields and quarterTurn of the instance. FALSE, leaving
// the instance as it was, when the record's scale or either resolution is not
// positive (they divide) or the page has no dots.
BOOL ComputePageGeometry(const luma::settings::DriverDevMode& record, DeviceInstance& instance);

// Rows of the drawing surface: about 1 MiB of 24-bit rows, a multiple of 8,
// never more than the page.
LONG BandHeightFor(LONG horzRes, LONG vertRes);
// Bytes from one surface row to the next: three per dot, padded to 4.
LONG SurfaceStride(LONG horzRes);

}  // namespace luma::render
