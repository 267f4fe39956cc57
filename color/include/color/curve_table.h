// Turning a curve's points into its 256-entry table. The arithmetic is IEEE
// double with every operation rounded in the order written and every
// conversion truncating toward zero: the stored curves were tuned against
// exactly these tables, and a fused multiply-add or a wider intermediate
// changes entries (the default line would lose one at every input above 0).
#pragma once

#include "color/tone_curve_work.h"

namespace luma::color {

// The double nearest to 1/255, by its bit pattern.
inline constexpr unsigned long long kOneOver255Bits = 0x3F70101010101010ULL;

// Fills curve.table (and curve.coefficients for a spline) from the points.
void BuildCurveTable(ToneCurveWork& curve);

// Natural cubic spline through the first `count` points (count >= 3).
void SolveSpline(ToneCurveWork& curve);

// The table entry of the spline for input v, limited to 0..255.
BYTE EvaluateSpline(const ToneCurveWork& curve, int v);

}  // namespace luma::color
