// The spline tables depend on every operation being rounded to double in the
// order written: at some points a fused multiply-add lands one step away. An
// independent evaluation that forces each product through memory (volatile)
// is compared with the engine, and the cases are checked to be ones where a
// fused evaluation would differ, so the comparison can really fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "color/curve_table.h"
#include "curve_test_support.h"

namespace luma::color {
namespace {

int Limit(double s) {
    if (!(s >= 0)) return 0;
    if (s > 255) return 255;
    return static_cast<int>(s);
}

// The natural spline and its entries, either rounded at every step (each
// product stored to a volatile double) or with the products fused.
template <bool Fused>
std::vector<int> ReferenceTable(const ToneCurveWork& curve) {
    const int n = curve.count;
    const BYTE* x = curve.inputs;
    const BYTE* y = curve.outputs;
    std::vector<double> h(n), s(n), r(n), d(n), c(n, 0.0);
    for (int i = 0; i <= n - 2; ++i) {
        h[i] = x[i + 1] - x[i];
        s[i] = static_cast<double>(y[i + 1] - y[i]) / h[i];
    }
    r[1] = s[1] - s[0];
    d[1] = 2 * (x[2] - x[0]);
    for (int k = 2; k <= n - 2; ++k) {
        const double f = h[k - 1] / d[k - 1];
        if (Fused) {
            r[k] = std::fma(-f, r[k - 1], s[k] - s[k - 1]);
            d[k] = std::fma(-f, h[k - 1], 2.0 * (x[k + 1] - x[k - 1]));
        } else {
            volatile double fr = f * r[k - 1];
            volatile double fh = f * h[k - 1];
            r[k] = (s[k] - s[k - 1]) - fr;
            d[k] = 2.0 * (x[k + 1] - x[k - 1]) - fh;
        }
    }
    for (int k = n - 2; k >= 1; --k) {
        if (Fused) {
            c[k] = std::fma(-h[k], c[k + 1], r[k]) / d[k];
        } else {
            volatile double hc = h[k] * c[k + 1];
            c[k] = (r[k] - hc) / d[k];
        }
    }
    std::vector<int> table(256);
    for (int v = 0; v < 256; ++v) {
        int lo = 0, hi = n - 1;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (x[mid] < v)
                lo = mid + 1;
            else
                hi = mid;
        }
        const int k = lo > 0 ? lo - 1 : 0;
        const double hk = x[k + 1] - x[k], t = v - x[k], dy = y[k + 1] - y[k], a = c[k],
                     b = c[k + 1];
        double value;
        if (Fused) {
            const double q = std::fma(-((a + a) + b), hk, dy / hk);
            const double e = std::fma(a, 3.0, ((b - a) * t) / hk);
            value = std::fma(std::fma(e, t, q), t, static_cast<double>(y[k]));
        } else {
            volatile double m1 = ((a + a) + b) * hk;
            const double q = dy / hk - m1;
            volatile double m2 = (b - a) * t;
            volatile double m3 = a * 3.0;
            const double e = m2 / hk + m3;
            volatile double m4 = e * t;
            volatile double m5 = (q + m4) * t;
            value = m5 + y[k];
        }
        table[v] = Limit(value);
    }
    return table;
}

std::vector<int> EngineTable(ToneCurveWork curve) {
    BuildCurveTable(curve);
    return std::vector<int>(curve.table, curve.table + 256);
}

struct Sensitive {
    std::vector<std::pair<int, int>> points;
    int input;  // an entry where fused arithmetic gives another value
};

void PrintTo(const Sensitive& s, std::ostream* os) {
    for (const auto& [x, y] : s.points) *os << "(" << x << ", " << y << ") ";
    *os << "at " << s.input;
}

class RoundingSensitive : public ::testing::TestWithParam<Sensitive> {};

TEST_P(RoundingSensitive, EntryFollowsRoundingAtEveryStep) {
    ToneCurveWork curve{};
    curve.kind = MultiPoint;
    curve.count = static_cast<BYTE>(GetParam().points.size());
    for (std::size_t n = 0; n < GetParam().points.size(); ++n) {
        curve.inputs[n] = static_cast<BYTE>(GetParam().points[n].first);
        curve.outputs[n] = static_cast<BYTE>(GetParam().points[n].second);
    }
    const std::vector<int> rounded = ReferenceTable<false>(curve);
    const std::vector<int> fused = ReferenceTable<true>(curve);
    const int v = GetParam().input;
    ASSERT_NE(rounded[v], fused[v]) << "not a case that tells the two apart";
    EXPECT_EQ(EngineTable(curve), rounded);
}

// Found by search; at each input the exact spline value is an integer (a point
// or the end), and the rounding decides on which side of it the sum lands.
INSTANTIATE_TEST_SUITE_P(
    Curves, RoundingSensitive,
    ::testing::Values(Sensitive{{{0, 0}, {224, 64}, {255, 255}}, 224},
                      Sensitive{{{0, 0}, {160, 8}, {255, 255}}, 255},
                      Sensitive{{{0, 0}, {64, 88}, {255, 255}}, 255},
                      Sensitive{{{0, 0}, {112, 176}, {224, 24}, {255, 255}}, 112},
                      Sensitive{{{0, 0}, {80, 184}, {176, 168}, {255, 255}}, 176},
                      Sensitive{{{0, 0}, {96, 0}, {144, 168}, {255, 255}}, 255}));

TEST(Rounding, EngineMatchesTheStepByStepSplineOnRandomCurves) {
    std::mt19937 random(20240611);
    int differsWhenFused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 3 + static_cast<int>(random() % 6);
        std::vector<int> xs = {0, 255};
        while (static_cast<int>(xs.size()) < n) {
            const int x = 1 + static_cast<int>(random() % 254);
            if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
        }
        std::sort(xs.begin(), xs.end());
        ToneCurveWork curve{};
        curve.kind = MultiPoint;
        curve.count = static_cast<BYTE>(n);
        for (int i = 0; i < n; ++i) {
            curve.inputs[i] = static_cast<BYTE>(xs[i]);
            curve.outputs[i] = static_cast<BYTE>(random());
        }
        const std::vector<int> rounded = ReferenceTable<false>(curve);
        ASSERT_EQ(EngineTable(curve), rounded) << "trial " << trial;
        if (ReferenceTable<true>(curve) != rounded) ++differsWhenFused;
    }
    // The sample is one in which fused arithmetic would have been caught.
    EXPECT_GT(differsWhenFused, 10);
}

}  // namespace
}  // namespace luma::color
