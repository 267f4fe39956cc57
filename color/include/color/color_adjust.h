// Stored colour adjustment: gamma step, contrast and brightness per channel.
// 22 bytes, byte-packed, signed 16-bit little-endian values; inside the
// settings record it starts at an odd offset, so the values are unaligned.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::color {

#pragma pack(push, 1)
struct ColorAdjust {
    BYTE adjust;     // 1: the tables are applied
    BYTE gammaSame;  // the page's "Same" boxes; carried, never read by the engine
    BYTE contrastSame;
    BYTE brightnessSame;
    SHORT gamma[3];       // red, green, blue; the page offers -5..+5
    SHORT contrast[3];    // -128..+128 on the page
    SHORT brightness[3];  // -128..+128 on the page
};
#pragma pack(pop)

static_assert(sizeof(ColorAdjust) == 22);
static_assert(offsetof(ColorAdjust, adjust) == 0);
static_assert(offsetof(ColorAdjust, gammaSame) == 1);
static_assert(offsetof(ColorAdjust, contrastSame) == 2);
static_assert(offsetof(ColorAdjust, brightnessSame) == 3);
static_assert(offsetof(ColorAdjust, gamma) == 4);
static_assert(offsetof(ColorAdjust, contrast) == 10);
static_assert(offsetof(ColorAdjust, brightness) == 16);

// Switched off, the three Same boxes checked, every value 0.
void ResetColorAdjust(ColorAdjust& adjust);

}  // namespace luma::color
