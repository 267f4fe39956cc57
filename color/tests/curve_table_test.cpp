// Curve tables from points: the line, the power curve and the natural spline,
// with the arithmetic rounded to double at every step.
#include "color/curve_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "curve_test_support.h"

namespace luma::color {
namespace {

using testing::MultiPointCurve;
using testing::SinglePointCurve;

struct Sample {
    int input;
    int output;
};

void ExpectSamples(const ToneCurveWork& curve, const std::vector<Sample>& samples) {
    for (const Sample& s : samples) {
        EXPECT_EQ(curve.table[s.input], s.output) << "input " << s.input;
    }
}

// ASSERT leaves only this helper at the first wrong entry and the calling test goes on, so callers
// make it their last step.
void ExpectIdentity(const ToneCurveWork& curve) {
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(curve.table[i], i) << "input " << i;
    }
}

TEST(CurveTable, DefaultLineIsTheIdentity) {
    ToneCurve stored;
    ResetToneCurve(stored);
    // BuildCurveTable takes the working form, so kind, count and both point lists are copied over
    // by hand; its other fields start at zero.
    ToneCurveWork curve{};
    curve.kind = stored.kind;
    curve.count = stored.count;
    std::memcpy(curve.inputs, stored.inputs, 256);
    std::memcpy(curve.outputs, stored.outputs, 256);
    BuildCurveTable(curve);
    ExpectIdentity(curve);
}

TEST(CurveTable, TheLineConstantIsTheDoubleJustBelowOneOver255) {
    const double d = std::bit_cast<double>(kOneOver255Bits);
    EXPECT_EQ(d, 1.0 / 255.0);
    // Rounded to double, 255·d is exactly 1, so it takes a wider type to show that d lies below
    // 1/255.
    EXPECT_LT(static_cast<long double>(d) * 255.0L, 1.0L);
}

TEST(CurveTable, IdentityNeedsRoundingToDoubleAtTheProduct) {
    // With a 64-bit mantissa the product i·255·d keeps the shortfall of d and
    // truncates one lower; only rounding it to double lands on i.
    const long double d = std::bit_cast<double>(kOneOver255Bits);
    // The difference exists only where long double carries more bits than double. With equal types
    // the product is rounded to double already and lands on i.
    if (sizeof(long double) == sizeof(double)) {
        GTEST_SKIP() << "long double is double here";
    }
    int lower = 0;
    for (int i = 1; i < 256; ++i) {
        const long double wide = static_cast<long double>(i * 255) * d;
        // For i = 1 the wide product is just under 1 and truncates to 0. Input 0 gives 0 either
        // way and is left out of the loop, so a shortfall at every input counts 255.
        if (static_cast<int>(wide) == i - 1) {
            ++lower;
        }
    }
    EXPECT_EQ(lower, 255);
}

TEST(CurveTable, TwoPointsFromWhiteToBlackInvert) {
    ToneCurveWork curve = MultiPointCurve({{0, 255}, {255, 0}});
    BuildCurveTable(curve);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(curve.table[i], 255 - i);
    }
}

TEST(CurveTable, TwoPointsIgnoreTheirInputs) {
    // With two points the line runs from input 0 to 255 and only the outputs are read, so points
    // at 40 and 90 draw the same line as points at 0 and 255.
    ToneCurveWork moved = MultiPointCurve({{40, 255}, {90, 0}});
    ToneCurveWork plain = MultiPointCurve({{0, 255}, {255, 0}});
    BuildCurveTable(moved);
    BuildCurveTable(plain);
    EXPECT_EQ(0, std::memcmp(moved.table, plain.table, 256));
}

TEST(CurveTable, TwoPointLineFollowsTheFormula) {
    ToneCurveWork curve = MultiPointCurve({{0, 30}, {255, 200}});
    BuildCurveTable(curve);
    const double d = std::bit_cast<double>(kOneOver255Bits);
    for (int i = 0; i < 256; ++i) {
        // The integer sum is exact; only its product with d is rounded, and the result is then
        // truncated. Input 128 gives 127·30 + 128·200 = 29410, and 29410/255 ≈ 115.3 is stored as
        // 115.
        const double v = static_cast<double>((255 - i) * 30 + i * 200) * d;
        EXPECT_EQ(curve.table[i], static_cast<int>(v));
    }
    EXPECT_EQ(curve.table[0], 30);
    EXPECT_EQ(curve.table[255], 200);
}

TEST(CurveTable, SinglePointAtTheMiddleIsTheIdentity) {
    // Equal input and output make the exponent 1, so the power curve returns its input.
    ToneCurveWork curve = SinglePointCurve(128, 128);
    BuildCurveTable(curve);
    ExpectIdentity(curve);
}

TEST(CurveTable, SinglePointAt64To128IsASquareRoot) {
    ToneCurveWork curve = SinglePointCurve(64, 128);
    BuildCurveTable(curve);
    // The exponent is log(128/256) / log(64/256) = 0.5, so entry i is 256·√(i/256) = 16·√i,
    // truncated: 192 gives 221.7, stored as 221, and 255 gives 255.5, stored as 255. The scale is
    // 256; with 255, input 1 would give 15 instead of 16.
    ExpectSamples(curve,
                  {{0, 0}, {1, 16}, {16, 64}, {64, 128}, {128, 181}, {192, 221}, {255, 255}});
}

TEST(CurveTable, EveryKindButMultiPointIsAPowerCurve) {
    ToneCurveWork reference = SinglePointCurve(64, 128, SinglePoint);
    BuildCurveTable(reference);
    // A kind byte that names no known kind still builds the single-point curve instead of leaving
    // the table unbuilt.
    for (const int kind : {2, 3, 17, 128, 255}) {
        ToneCurveWork curve = SinglePointCurve(64, 128, static_cast<BYTE>(kind));
        BuildCurveTable(curve);
        EXPECT_EQ(0, std::memcmp(curve.table, reference.table, 256)) << "kind " << kind;
    }
}

TEST(CurveTable, SinglePointCurveIgnoresThePointList) {
    ToneCurveWork a = SinglePointCurve(64, 128);
    ToneCurveWork b = SinglePointCurve(64, 128);
    b.count = 5;
    for (int i = 0; i < 5; ++i) {
        // These points run from (0, 255) down to (200, 55), so any use of them would turn the
        // rising curve into a falling one.
        b.inputs[i] = static_cast<BYTE>(i * 50);
        b.outputs[i] = static_cast<BYTE>(255 - i * 50);
    }
    BuildCurveTable(a);
    BuildCurveTable(b);
    EXPECT_EQ(0, std::memcmp(a.table, b.table, 256));
}

struct SplineExample {
    const char* name;
    std::vector<std::pair<int, int>> points;
    std::vector<Sample> samples;
};

class SplineExamples : public ::testing::TestWithParam<SplineExample> {};

TEST_P(SplineExamples, GiveTheTabulatedEntries) {
    const SplineExample& example = GetParam();
    ToneCurveWork curve{};
    curve.kind = MultiPoint;
    curve.count = static_cast<BYTE>(example.points.size());
    for (std::size_t n = 0; n < example.points.size(); ++n) {
        curve.inputs[n] = static_cast<BYTE>(example.points[n].first);
        curve.outputs[n] = static_cast<BYTE>(example.points[n].second);
    }
    BuildCurveTable(curve);
    ExpectSamples(curve, example.samples);
    // The spline passes through every point it is given.
    for (const auto& [x, y] : example.points) {
        // Entries are truncated, so a spline value even slightly below y would be stored as y − 1
        // and fail here.
        EXPECT_EQ(curve.table[x], y) << "point " << x;
    }
}

// In Overshoot the slopes are 10, −10 and 255/215, and the solve gives about −0.2587 for the
// second point. Input 10 then gives (10 + 0.2587·20)·10 − 0.2587·10³/20 ≈ 138.8, stored as 138.
// Past input 40 the curve is still falling and goes below 0, so input 60 is clamped to 0 where a
// straight line would give 23.
INSTANTIATE_TEST_SUITE_P(
    Worked, SplineExamples,
    ::testing::Values(SplineExample{"FourPoints",
                                    {{0, 0}, {64, 96}, {192, 160}, {255, 255}},
                                    {{0, 0},
                                     {32, 54},
                                     {64, 96},
                                     {96, 117},
                                     {128, 127},
                                     {160, 137},
                                     {192, 160},
                                     {224, 202},
                                     {255, 255}}},
                      SplineExample{"ThreePoints",
                                    {{0, 0}, {128, 160}, {255, 255}},
                                    {{0, 0},
                                     {32, 43},
                                     {64, 86},
                                     {96, 125},
                                     {128, 160},
                                     {160, 189},
                                     {192, 213},
                                     {224, 235},
                                     {255, 255}}},
                      SplineExample{"Overshoot",
                                    {{0, 0}, {20, 200}, {40, 0}, {255, 255}},
                                    {{10, 138}, {20, 200}, {30, 133}, {40, 0}, {60, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplineSolve, CoefficientsSolveTheInteriorEquations) {
    ToneCurveWork curve =
        MultiPointCurve({{0, 0}, {30, 80}, {64, 96}, {150, 140}, {192, 160}, {255, 255}});
    SolveSpline(curve);
    const int n = curve.count;
    // A natural spline has no curvature at its ends, so both end coefficients are fixed at 0 and
    // only the n − 2 inner ones are solved.
    EXPECT_EQ(curve.coefficients[0], 0.0);
    EXPECT_EQ(curve.coefficients[n - 1], 0.0);
    for (int k = 1; k <= n - 2; ++k) {
        const double h0 = curve.inputs[k] - curve.inputs[k - 1];
        const double h1 = curve.inputs[k + 1] - curve.inputs[k];
        const double s0 = (curve.outputs[k] - curve.outputs[k - 1]) / h0;
        const double s1 = (curve.outputs[k + 1] - curve.outputs[k]) / h1;
        // A coefficient is a sixth of the second derivative at its point, and the equation makes
        // the slopes of the two neighbouring segments meet there. At point 1, h0 = 30 and h1 = 34,
        // and the right side is 16/34 − 80/30 ≈ −2.196. The tolerance below allows for rounding in
        // the solve.
        const double lhs = h0 * curve.coefficients[k - 1] + 2 * (h0 + h1) * curve.coefficients[k] +
                           h1 * curve.coefficients[k + 1];
        EXPECT_NEAR(lhs, s1 - s0, 1e-12) << "point " << k;
    }
}

TEST(SplineSolve, ThreePointCoefficientIsExact) {
    // One interior equation: 2·(h0 + h1)·c1 = s1 − s0.
    ToneCurveWork curve = MultiPointCurve({{0, 0}, {128, 160}, {255, 255}});
    SolveSpline(curve);
    const double s0 = 160.0 / 128.0;
    const double s1 = 95.0 / 127.0;
    // Both neighbours are end coefficients and drop out, and 2·(128 + 127) = 510, so a single
    // division remains and an exact comparison holds. The value is about −0.000984.
    EXPECT_EQ(curve.coefficients[1], (s1 - s0) / 510.0);
}

TEST(SplineEvaluate, InputOnAPointUsesTheSegmentThatEndsThere) {
    ToneCurveWork curve = MultiPointCurve({{0, 0}, {64, 96}, {192, 160}, {255, 255}});
    // The solve has to come first, because EvaluateSpline reads the coefficients it leaves in the
    // curve.
    SolveSpline(curve);
    for (int k = 0; k < curve.count; ++k) {
        EXPECT_EQ(EvaluateSpline(curve, curve.inputs[k]), curve.outputs[k]);
    }
}

TEST(SplineEvaluate, BeyondTheLastPointContinuesTheLastSegment) {
    // A damaged curve that ends before 255: the last segment goes on and the
    // clamp keeps the entries in range.
    ToneCurveWork curve = MultiPointCurve({{0, 0}, {50, 100}, {100, 250}});
    BuildCurveTable(curve);
    EXPECT_EQ(curve.table[100], 250);
    for (int v = 101; v < 256; ++v) {
        // Offsets count from the start of the last segment at input 50, and the 0.0 terms are its
        // end coefficient. Here a = 1/200 = 0.005 and q = 2.5. Input 101 has t = 51 and gives
        // about 253.2, stored as 253; input 102 gives about 256.5 and is clamped to 255.
        const double t = v - 50.0;
        const double a = curve.coefficients[1];
        const double q = 150.0 / 50.0 - ((a + a) + 0.0) * 50.0;
        const double e = ((0.0 - a) * t) / 50.0 + a * 3.0;
        const double s = (q + e * t) * t + 100.0;
        const int expected = !(s >= 0) ? 0 : s > 255 ? 255 : static_cast<int>(s);
        EXPECT_EQ(curve.table[v], expected) << "input " << v;
    }
}

// --- damaged curves -----------------------------------------------------------

TEST(DamagedCurve, FewerThanTwoPointsStillDrawTheLineOfTheFirstTwoOutputs) {
    for (const int count : {0, 1}) {
        ToneCurveWork curve = MultiPointCurve({{0, 255}, {255, 0}});
        // The count is lowered after both points are filled in, so the first two slots still hold
        // the outputs 255 and 0 that the line uses.
        curve.count = static_cast<BYTE>(count);
        BuildCurveTable(curve);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(curve.table[i], 255 - i) << "count " << count << " input " << i;
        }
    }
}

struct DamagedPoint {
    int input;
    int output;
    int entry;  // every entry of the table
};

class DamagedSinglePoint : public ::testing::TestWithParam<DamagedPoint> {};

TEST_P(DamagedSinglePoint, GivesAFlatTable) {
    // Input 0 makes the exponent 0 (every power is 1, limited to 255); output
    // 0 makes it infinite (every power below 1 vanishes); both make it NaN.
    ToneCurveWork curve = SinglePointCurve(GetParam().input, GetParam().output);
    BuildCurveTable(curve);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(curve.table[i], GetParam().entry) << "input " << i;
    }
}

// Inputs are divided by 256, so even 255/256 is below 1 and the last entry vanishes under an
// infinite exponent. With exponent 0, input 0 gives 1 as well, so the table is 255 from its first
// entry on.
INSTANTIATE_TEST_SUITE_P(ZeroOnAnAxis, DamagedSinglePoint,
                         ::testing::Values(DamagedPoint{0, 100, 255}, DamagedPoint{0, 255, 255},
                                           DamagedPoint{100, 0, 0}, DamagedPoint{255, 0, 0},
                                           DamagedPoint{0, 0, 0}));

TEST(DamagedCurve, PointsSharingAnInputGiveAnAllZeroTable) {
    // A zero-width segment makes its slope infinite and the solve NaN; every
    // NaN entry becomes 0.
    ToneCurveWork curve = MultiPointCurve({{0, 0}, {128, 64}, {128, 192}, {255, 255}});
    BuildCurveTable(curve);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(curve.table[i], 0) << "input " << i;
    }
}

TEST(DamagedCurve, InputsThatFallBackStillPassThroughTheFirstPoint) {
    ToneCurveWork curve = MultiPointCurve({{0, 10}, {200, 100}, {100, 200}, {255, 255}});
    BuildCurveTable(curve);
    EXPECT_EQ(curve.table[0], 10);
    // The build is a pure function of the points.
    ToneCurveWork again = curve;
    std::memset(again.table, 0xCC, 256);
    BuildCurveTable(again);
    EXPECT_EQ(0, std::memcmp(curve.table, again.table, 256));
}

TEST(DamagedCurve, FullListOfIdenticalPointsIsBuiltWithoutReadingPastTheSlots) {
    ToneCurveWork curve{};
    curve.kind = MultiPoint;
    // A count of 255 is the most a BYTE can hold and leaves one of the 256 slots over. The table
    // ends up 0 even though every output is 9.
    curve.count = 255;
    std::memset(curve.inputs, 7, 256);
    std::memset(curve.outputs, 9, 256);
    BuildCurveTable(curve);
    // Every segment has width 0 and height 0: 0/0 everywhere.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(curve.table[i], 0);
    }
}

}  // namespace
}  // namespace luma::color

namespace luma::color {
namespace {

TEST(SplineTable, WalkingTheSegmentsGivesTheEntriesOfEvaluatingEachInput) {
    // The table builder walks the segments of an increasing point list in
    // order; a damaged list goes through the search for every input. Both
    // must agree with EvaluateSpline entry for entry.
    std::mt19937 random(77);
    for (int trial = 0; trial < 2000; ++trial) {
        ToneCurveWork curve{};
        curve.kind = MultiPoint;
        const int n = 3 + static_cast<int>(random() % 40);
        curve.count = static_cast<BYTE>(n);
        // Every fourth trial, 500 in all, takes its inputs unsorted and possibly repeated, so the
        // agreement also has to hold for lists that fall back or contain segments of zero width.
        const bool damaged = trial % 4 == 3;
        std::vector<int> xs;
        if (damaged) {
            for (int i = 0; i < n; ++i) xs.push_back(static_cast<int>(random() % 256));
        } else {
            std::vector<int> all(256);
            for (int i = 0; i < 256; ++i) all[i] = i;
            std::shuffle(all.begin(), all.end(), random);
            // The first n values of a shuffled 0..255 are distinct, so after sorting the inputs
            // strictly increase. They need not start at 0 or end at 255, so entries before the
            // first point and after the last are compared as well.
            xs.assign(all.begin(), all.begin() + n);
            std::sort(xs.begin(), xs.end());
        }
        for (int i = 0; i < n; ++i) {
            curve.inputs[i] = static_cast<BYTE>(xs[i]);
            curve.outputs[i] = static_cast<BYTE>(random());
        }
        BuildCurveTable(curve);
        for (int v = 0; v < 256; ++v) {
            // EvaluateSpline works from the coefficients that BuildCurveTable left in the curve,
            // so the build must come before this loop and no separate solve is needed.
            ASSERT_EQ(curve.table[v], EvaluateSpline(curve, v))
                << "trial " << trial << " input " << v;
        }
    }
}

}  // namespace
}  // namespace luma::color
