// The part of the drawing surface that a band puts on the page: its top row,
// the signed distance from one row to the row below, and its size in dots.
#pragma once

#include <cstddef>

#include "platform/engine_types.h"

namespace luma::render {

struct BandImage {
    const BYTE* top;
    std::ptrdiff_t delta;
    LONG width;
    LONG height;

    const BYTE* Row(LONG r) const { return top + r * delta; }  // r = 0 is the top row
};

inline BandImage BandOf(const SURFOBJ& surface, LONG width, LONG height) {
    return BandImage{static_cast<const BYTE*>(surface.pvScan0), surface.lDelta, width, height};
}

}  // namespace luma::render
