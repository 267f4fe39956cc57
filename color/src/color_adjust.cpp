/*
 * Puts colour-adjust settings into their neutral state: switched off, the three Same flags set,
 * every step zero.
 */
#include "color/color_adjust.h"

namespace luma::color {

void ResetColorAdjust(ColorAdjust& adjust) {
    adjust.adjust = 0;
    adjust.gammaSame = 1;
    adjust.contrastSame = 1;
    adjust.brightnessSame = 1;
    for (int c = 0; c < 3; ++c) {
        adjust.gamma[c] = 0;
        adjust.contrast[c] = 0;
        adjust.brightness[c] = 0;
    }
}

}  // namespace luma::color
