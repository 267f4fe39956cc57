/*
 * Writes the default curve and curve set in full, leaving no byte of the fixed layout unset.
 */
#include "color/tone_curve.h"

#include <cstring>

namespace luma::color {

void ResetToneCurve(ToneCurve& curve) {
    curve.kind = MultiPoint;
    curve.pointInput = 128;
    curve.pointOutput = 128;
    curve.count = 2;
    std::memset(curve.inputs, 0, sizeof curve.inputs);
    std::memset(curve.outputs, 255, sizeof curve.outputs);
    // After the fills both points are (0, 255); these two writes make them (0, 0) and (255, 255).
    curve.inputs[1] = 255;
    curve.outputs[0] = 0;
}

void ResetToneCurveSet(ToneCurveSet& set) {
    set.adjust = 0;
    set.eachColor = 0;
    set.channel = 0;
    for (ToneCurve& curve : set.curves) {
        ResetToneCurve(curve);
    }
}

}  // namespace luma::color
