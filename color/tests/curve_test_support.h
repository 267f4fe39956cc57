// Building working curves from point lists for the tests.
#pragma once

#include <cstring>
#include <initializer_list>
#include <utility>

#include "color/tone_curve.h"
#include "color/tone_curve_work.h"

namespace luma::color::testing {

// Builds zero-filled working curves and copies their stored fields into a ToneCurve.
// SinglePointCurve starts from MultiPointCurve's zeroed block, keeping the end points (0, 0) and
// (255, 255) with count 2. Points are taken in the order given, unsorted, and at most 255 fit,
// since a 256th would wrap the BYTE count to 0.
inline ToneCurveWork MultiPointCurve(std::initializer_list<std::pair<int, int>> points) {
    ToneCurveWork curve;
    std::memset(&curve, 0, sizeof curve);
    curve.kind = MultiPoint;
    curve.pointInput = 128;
    curve.pointOutput = 128;
    int n = 0;
    for (const auto& [x, y] : points) {
        curve.inputs[n] = static_cast<BYTE>(x);
        curve.outputs[n] = static_cast<BYTE>(y);
        ++n;
    }
    curve.count = static_cast<BYTE>(n);
    return curve;
}

inline ToneCurveWork SinglePointCurve(int input, int output, BYTE kind = SinglePoint) {
    ToneCurveWork curve = MultiPointCurve({{0, 0}, {255, 255}});
    curve.kind = kind;
    curve.pointInput = static_cast<BYTE>(input);
    curve.pointOutput = static_cast<BYTE>(output);
    return curve;
}

// The table, the coefficients and the dragged point stay behind, because only the stored fields
// are copied.
inline ToneCurve StoredCurve(const ToneCurveWork& work) {
    ToneCurve stored;
    stored.kind = work.kind;
    stored.pointInput = work.pointInput;
    stored.pointOutput = work.pointOutput;
    stored.count = work.count;
    std::memcpy(stored.inputs, work.inputs, sizeof stored.inputs);
    std::memcpy(stored.outputs, work.outputs, sizeof stored.outputs);
    return stored;
}

}  // namespace luma::color::testing
