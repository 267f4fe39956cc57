// The engine's adjustment block: the values of a ColorAdjust, naturally
// aligned, and the three lookup tables built from them.
#pragma once

#include "platform/types.h"

namespace luma::color {

struct AdjustTables {
    BYTE adjust;
    BYTE gammaSame;
    BYTE contrastSame;
    BYTE brightnessSame;
    SHORT gamma[3];
    SHORT contrast[3];
    SHORT brightness[3];
    BYTE red[256];
    BYTE green[256];
    BYTE blue[256];
};

}  // namespace luma::color
