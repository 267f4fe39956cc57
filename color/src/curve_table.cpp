#include "color/curve_table.h"

#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>

namespace luma::color {

// x86-64 SSE arithmetic keeps no wider intermediates; a build that would
// must not produce these tables.
static_assert(FLT_EVAL_METHOD == 0, "double arithmetic must round to double at every step");
static_assert(std::numeric_limits<double>::is_iec559);

namespace {

constexpr double kOneOver255 = std::bit_cast<double>(kOneOver255Bits);
constexpr double kOneOver256 = 1.0 / 256.0;

// Table entry for a computed value: anything not >= 0 (NaN included) is 0,
// anything above 255 is 255, the rest truncates toward zero.
BYTE ClampTruncate(double value) {
    if (!(value >= 0.0)) {
        return 0;
    }
    if (value > 255.0) {
        return 255;
    }
    return static_cast<BYTE>(static_cast<int>(value));
}

void BuildLine(ToneCurveWork& curve) {
    // The line always runs from input 0 to 255; the bracket is an exact
    // integer of at most 65025, so the product stays below 256.
    const int low = curve.outputs[0];
    const int high = curve.outputs[1];
    for (int i = 0; i < 256; ++i) {
        const double bracket = static_cast<double>((255 - i) * low + i * high);
        curve.table[i] = static_cast<BYTE>(static_cast<int>(bracket * kOneOver255));
    }
}

void BuildPowerCurve(ToneCurveWork& curve) {
    const double exponent =
        std::log(curve.pointOutput * kOneOver256) / std::log(curve.pointInput * kOneOver256);
    // For a point inside 1..255 on both axes every entry lies in 0..255 and
    // the clamp changes nothing; a damaged point with a 0 gives an exponent of
    // 0, infinity or NaN, and the clamp keeps the table defined.
    for (int i = 0; i < 256; ++i) {
        curve.table[i] = ClampTruncate(std::pow(i * kOneOver256, exponent) * 256.0);
    }
}

// One segment of the spline, from point k to point k + 1, with the values
// that do not depend on the input worked out once. Every value is the same
// operation on the same operands as in the formula, so the entries are
// bit-for-bit those of evaluating the formula whole for each input.
class SplineSegment {
  public:
    SplineSegment(const ToneCurveWork& curve, int k)
        : x_(curve.inputs[k]),
          y_(static_cast<double>(curve.outputs[k])),
          h_(static_cast<double>(curve.inputs[k + 1] - curve.inputs[k])),
          a_(curve.coefficients[k]),
          slope_(curve.coefficients[k + 1] - curve.coefficients[k]),
          a3_(a_ * 3.0) {
        const double dy = static_cast<double>(curve.outputs[k + 1] - curve.outputs[k]);
        const double b = curve.coefficients[k + 1];
        q_ = dy / h_ - ((a_ + a_) + b) * h_;
    }

    BYTE At(int v) const {
        const double t = static_cast<double>(v - x_);
        const double e = (slope_ * t) / h_ + a3_;
        return ClampTruncate((q_ + e * t) * t + y_);
    }

  private:
    int x_;
    double y_;
    double h_;
    double a_;
    double slope_;  // b − a
    double a3_;     // a · 3.0
    double q_;
};

// The segment that EvaluateSpline uses for v: k = lo − 1 (or 0) with lo the
// first index below n − 1 whose input is not below v, else n − 1.
int SegmentFor(const ToneCurveWork& curve, int v) {
    int lo = 0;
    int hi = curve.count - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (curve.inputs[mid] < v) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo > 0 ? lo - 1 : 0;
}

bool InputsIncrease(const ToneCurveWork& curve) {
    for (int i = 1; i < curve.count; ++i) {
        if (curve.inputs[i] <= curve.inputs[i - 1]) {
            return false;
        }
    }
    return true;
}

void BuildSplineTable(ToneCurveWork& curve) {
    SolveSpline(curve);
    if (!InputsIncrease(curve)) {
        // A damaged point list: the search decides each segment on its own.
        for (int v = 0; v < 256; ++v) {
            curve.table[v] = EvaluateSpline(curve, v);
        }
        return;
    }
    // With increasing inputs the search's lo only moves forward as v rises,
    // so the segments are walked in order instead of searched for each input.
    const int last = curve.count - 1;
    int lo = 0;
    int k = 0;
    SplineSegment segment(curve, 0);
    for (int v = 0; v < 256; ++v) {
        while (lo < last && curve.inputs[lo] < v) {
            ++lo;
        }
        const int wanted = lo > 0 ? lo - 1 : 0;
        if (wanted != k) {
            k = wanted;
            segment = SplineSegment(curve, k);
        }
        curve.table[v] = segment.At(v);
    }
}

}  // namespace

void BuildCurveTable(ToneCurveWork& curve) {
    if (curve.kind == MultiPoint) {
        if (curve.count <= 2) {
            BuildLine(curve);
        } else {
            BuildSplineTable(curve);
        }
    } else {
        BuildPowerCurve(curve);
    }
}

void SolveSpline(ToneCurveWork& curve) {
    const int n = curve.count;
    if (n < 3) {
        return;
    }
    const BYTE* x = curve.inputs;
    const BYTE* y = curve.outputs;
    double* c = curve.coefficients;

    // n is at most 255, so every index below stays inside 256 slots.
    double h[kPointSlots];
    double s[kPointSlots];
    double r[kPointSlots];
    double d[kPointSlots];

    c[0] = 0.0;
    c[n - 1] = 0.0;
    for (int i = 0; i <= n - 2; ++i) {
        h[i] = static_cast<double>(x[i + 1] - x[i]);
        s[i] = static_cast<double>(y[i + 1] - y[i]) / h[i];
    }
    r[1] = (s[1] - s[0]) - h[0] * c[0];
    d[1] = static_cast<double>(2 * (x[2] - x[0]));
    for (int k = 2; k <= n - 2; ++k) {
        const double f = h[k - 1] / d[k - 1];
        r[k] = (s[k] - s[k - 1]) - f * r[k - 1];
        d[k] = static_cast<double>(2 * (x[k + 1] - x[k - 1])) - f * h[k - 1];
    }
    for (int k = n - 2; k >= 1; --k) {
        c[k] = (r[k] - h[k] * c[k + 1]) / d[k];
    }
}

BYTE EvaluateSpline(const ToneCurveWork& curve, int v) {
    if (curve.count < 2) {
        // Not a spline: no segment to evaluate.
        return 0;
    }
    return SplineSegment(curve, SegmentFor(curve, v)).At(v);
}

}  // namespace luma::color
