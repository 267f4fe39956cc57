// The one kernel of both colour stages: every byte of rows of blue, green,
// red pixels replaced through its channel's 256-entry table.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::color {

// `rows` rows of `pixels` pixels, the first at `first`, each `delta` bytes
// (either sign) after the one before. Bytes behind a row's last pixel (its
// padding) are left alone.
void MapPixelRows(BYTE* first, std::ptrdiff_t delta, std::size_t pixels, std::size_t rows,
                  const BYTE* blue, const BYTE* green, const BYTE* red);

}  // namespace luma::color
