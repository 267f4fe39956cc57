// Sixteen dots at a time: one colour byte out of every pixel of a row, and a
// band turned by a quarter turn in blocks of 16 x 16 dots. They need the
// processor's byte-shuffle instructions; without them the callers keep to
// their plain loops.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::render {

bool PlaneKernelsAvailable();

// line[j] = byte `offset` (0 blue, 1 green, 2 red) of pixel j of `row`, for
// j < count, or of pixel count - 1 - j when mirrored. count is a multiple of 16.
void ExtractChannel16(const BYTE* row, int offset, std::size_t count, bool mirrored, BYTE* line);

// For the 16 x 16 block of dots whose rows lie at rows[0..15] (each pointing
// at the block's first pixel) writes, for each of its 16 columns k, the 16
// bytes rows[0][3k + offset] .. rows[15][3k + offset] to out + k * outStride.
void TurnBlock16(const BYTE* const* rows, int offset, BYTE* out, std::size_t outStride);

}  // namespace luma::render
