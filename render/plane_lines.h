// The lines of one colour plane (or of the grey plane) of a band, in the
// order and direction in which the printer's head takes them.
#pragma once

#include "platform/types.h"
#include "render/band_image.h"
#include "render/stream_output.h"

namespace luma::render {

// Plane numbers: 1 red, 2 green, 3 blue; kGreyPlane is the single plane of
// monochrome printing (sent as plane 1).
inline constexpr int kGreyPlane = 0;

enum class PlaneTurn {
    None,     // lines are rows, top row first, left to right
    Quarter,  // lines are columns, left column first, bottom to top
    Half,     // lines are rows, bottom row first, right to left
};

// The grey value of a pixel stored as blue, green, red.
inline BYTE GreyOf(const BYTE* pixel) {
    return static_cast<BYTE>((59u * pixel[1] + 30u * pixel[2] + 11u * pixel[0]) / 100u);
}

// Bytes of scratch memory WritePlaneLines needs at least.
SIZE_T PlaneScratchBytes(const BandImage& band, PlaneTurn turn);

// Whether colour planes can pass through their colour table while their
// lines are formed, in the pass that reads the band anyway; otherwise the
// band is coloured in place before.
bool PlanesColoredOnTheWay();

// Writes the plane, one write per line, until the output's latch closes.
// A colour plane's bytes pass through `table` on the way (null: as they are;
// only where PlanesColoredOnTheWay()). `scratch` holds at least
// PlaneScratchBytes; more lets a quarter turn work on more columns at a time.
bool WritePlaneLines(const BandImage& band, int plane, PlaneTurn turn, const BYTE* table,
                     BYTE* scratch, SIZE_T scratchBytes, StreamOutput& out);

}  // namespace luma::render
