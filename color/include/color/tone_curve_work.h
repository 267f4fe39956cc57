// Working form of one tone curve, in memory only: the stored points plus the
// 256-entry table built from them and the spline's coefficients.
#pragma once

#include "color/tone_curve.h"
#include "platform/types.h"

namespace luma::color {

struct ToneCurveWork {
    BYTE kind;
    BYTE pointInput;
    BYTE pointOutput;
    BYTE count;
    BYTE table[256];  // output for every input 0..255
    BYTE inputs[kPointSlots];
    BYTE outputs[kPointSlots];
    // One sixth of the natural spline's second derivative at each point; only
    // meaningful for MultiPoint curves of three or more points.
    double coefficients[kPointSlots];
    SHORT lastInput;  // the point the curve editor is dragging
    SHORT lastOutput;
};

}  // namespace luma::color
