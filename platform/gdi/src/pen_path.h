// Stroking with the context's pen, shared by lines and shape outlines.
#pragma once

#include "device_context.h"

namespace luma::gdi::detail {

// Draws from (x0, y0) towards (x1, y1), leaving out the end point, and moves
// the context's pattern step along.
void StrokeSegment(DeviceContext& dc, int x0, int y0, int x1, int y1);

}  // namespace luma::gdi::detail
