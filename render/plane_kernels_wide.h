// Sixty-four dots at a time, with the processor's byte permutes: one colour
// byte out of every pixel of a row, and a band turned by a quarter turn in
// blocks of 64 columns x 16 rows, each byte passed through the plane's
// colour table on the way. Without the instructions the callers take the
// sixteen-dot kernels and colour the band beforehand.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::render {

bool WidePlaneKernelsAvailable();

// line[j] = table[byte `offset` (0 blue, 1 green, 2 red) of pixel j of
// `row`], for j < count, or of pixel count - 1 - j when mirrored. count is a
// multiple of 64; `table` holds 256 entries, or is null for none.
void ExtractChannel64(const BYTE* row, int offset, std::size_t count, bool mirrored,
                      const BYTE* table, BYTE* line);

// For the 64 x 16 block of dots whose rows lie at rows[0..15] (each pointing
// at the block's first pixel) writes, for each of its 64 columns k, the 16
// bytes table[rows[0][3k + offset]] .. table[rows[15][3k + offset]] (or
// the bytes themselves, without a table) to out + k * outStride.
void TurnBlock64(const BYTE* const* rows, int offset, const BYTE* table, BYTE* out,
                 std::size_t outStride);

}  // namespace luma::render
