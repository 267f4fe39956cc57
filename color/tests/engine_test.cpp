// The engine's life and the curve half's load, store and point editing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color/color_engine.h"
#include "color/curve_table.h"
#include "curve_test_support.h"

namespace luma::color {
namespace {

// Drives a ColorEngine through creation, loading, storing and point edits, and checks both the
// points and the built tables. Stored sets go in through LoadCurves, which also builds the tables,
// and come back through StoreCurves. Point edits touch the points only, so a table follows an edit
// once RebuildCurve has run. The Editing fixture works on the blue curve alone and reads its
// points back after the calls. AllZero looks at the raw bytes, padding included.
template <typename T>
bool AllZero(const T& block) {
    const auto* bytes = reinterpret_cast<const BYTE*>(&block);
    for (std::size_t n = 0; n < sizeof block; ++n) {
        if (bytes[n] != 0) return false;
    }
    return true;
}

// Reads only the first count entries, so leftovers beyond them don't affect a comparison. The
// bytes are widened to int, which makes a failed comparison print numbers.
std::vector<std::pair<int, int>> Points(const ToneCurveWork& c) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < c.count; ++i) out.emplace_back(c.inputs[i], c.outputs[i]);
    return out;
}

using PointList = std::vector<std::pair<int, int>>;

TEST(Engine, IsCreatedWithBothBlocksZeroFilled) {
    auto engine = ColorEngine::Create();
    ASSERT_TRUE(engine);
    EXPECT_TRUE(AllZero(engine->Curves()));
    EXPECT_TRUE(AllZero(engine->Tables()));
}

// Gives the four curves different values and counts of 2 to 5, so that mixed-up curves or a
// dropped field show in a byte comparison.
ToneCurveSet SampleSet() {
    ToneCurveSet set;
    std::memset(&set, 0, sizeof set);
    set.adjust = 1;
    set.eachColor = 1;
    set.channel = 2;
    for (int k = 0; k < 4; ++k) {
        ToneCurve& c = set.curves[k];
        c.kind = static_cast<BYTE>(k == 1 ? SinglePoint : MultiPoint);
        c.pointInput = static_cast<BYTE>(40 + k);
        c.pointOutput = static_cast<BYTE>(90 + k);
        c.count = static_cast<BYTE>(2 + k);
        for (int n = 0; n < 256; ++n) {
            c.inputs[n] = static_cast<BYTE>(n * 7 + k);  // entries beyond count are kept too
            c.outputs[n] = static_cast<BYTE>(255 - n * 3 - k);
        }
        c.inputs[0] = 0;
        // Replaces the patterned inputs within count by rising ones that end at 255. For k = 2 the
        // count is 4 and the inputs become 0, 85, 170, 255.
        for (int n = 1; n < c.count; ++n) c.inputs[n] = static_cast<BYTE>(n * 255 / (c.count - 1));
    }
    return set;
}

TEST(Engine, LoadThenStoreGivesTheSameBytes) {
    const ToneCurveSet in = SampleSet();
    auto engine = ColorEngine::Create();
    engine->LoadCurves(in);
    ToneCurveSet out;
    // A field that StoreCurves failed to write would keep 0xEE and differ from the sample, for
    // instance in adjust, which is 1.
    std::memset(&out, 0xEE, sizeof out);
    engine->StoreCurves(out);
    EXPECT_EQ(0, std::memcmp(&in, &out, sizeof in));
}

TEST(Engine, LoadBuildsEveryTableAndClearsTheDraggedPoint) {
    const ToneCurveSet in = SampleSet();
    auto engine = ColorEngine::Create();
    // A new engine is zero-filled, so the dragged point needs other values first; otherwise the
    // zeros expected below would prove nothing.
    for (ToneCurveWork& c : engine->Curves().curves) {
        c.lastInput = 12;
        c.lastOutput = -3;
    }
    engine->LoadCurves(in);
    EXPECT_EQ(engine->Curves().adjust, 1);
    EXPECT_EQ(engine->Curves().eachColor, 1);
    EXPECT_EQ(engine->Curves().channel, 2);
    for (int k = 0; k < 4; ++k) {
        const ToneCurveWork& c = engine->Curves().curves[k];
        EXPECT_EQ(c.lastInput, 0);
        EXPECT_EQ(c.lastOutput, 0);
        // Rebuilding a copy from a cleared table gives what the loaded points should produce.
        // Since BuildCurveTable makes the expected bytes, this shows that loading built the table,
        // not that the spline values are right.
        ToneCurveWork fresh = c;
        std::memset(fresh.table, 0, sizeof fresh.table);
        BuildCurveTable(fresh);
        EXPECT_EQ(0, std::memcmp(fresh.table, c.table, 256)) << "curve " << k;
    }
}

TEST(Engine, EditingChangesPointsOnlyUntilTheCurveIsRebuilt) {
    ToneCurveSet set;
    ResetToneCurveSet(set);
    auto engine = ColorEngine::Create();
    engine->LoadCurves(set);
    // The default curve already has a point at input 0, so this changes its output from 0 to 100
    // and adds no point. The table entry must stay 0 until RebuildCurve, and the red curve must
    // not change at all.
    ASSERT_TRUE(engine->SetPoint(kGreen, 0, 100));
    EXPECT_EQ(engine->Curve(kGreen)->table[0], 0);
    engine->RebuildCurve(kGreen);
    EXPECT_EQ(engine->Curve(kGreen)->table[0], 100);
    EXPECT_EQ(engine->Curve(kRed)->table[0], 0);
}

TEST(Engine, StoreLeavesTablesAndCoefficientsOut) {
    auto engine = ColorEngine::Create();
    ToneCurveSet set;
    ResetToneCurveSet(set);
    engine->LoadCurves(set);
    // Writes straight into the working data, past the editing calls. A ToneCurve has no place for
    // these values, so the stored bytes must still equal the set that was loaded.
    engine->Curve(kAll)->table[5] = 99;
    engine->Curve(kAll)->coefficients[1] = 3.5;
    ToneCurveSet out;
    engine->StoreCurves(out);
    EXPECT_EQ(0, std::memcmp(&set, &out, sizeof set));
}

// Gives each test an engine whose blue curve holds chosen points while the other three curves keep
// their defaults.
class Editing : public ::testing::Test {
  protected:
    // Makes a new engine on every call, so edits from an earlier Load are gone. The points must be
    // in rising input order and number at most 255, because count is a BYTE.
    void Load(const PointList& points) {
        engine = ColorEngine::Create();
        ToneCurveSet set;
        ResetToneCurveSet(set);
        ToneCurve& curve = set.curves[kBlue];
        curve.count = static_cast<BYTE>(points.size());
        for (std::size_t n = 0; n < points.size(); ++n) {
            curve.inputs[n] = static_cast<BYTE>(points[n].first);
            curve.outputs[n] = static_cast<BYTE>(points[n].second);
        }
        engine->LoadCurves(set);
    }
    PointList Blue() const { return Points(*engine->Curve(kBlue)); }
    std::unique_ptr<ColorEngine> engine;
};

TEST_F(Editing, SetPointOnAnExistingInputChangesOnlyItsOutput) {
    Load({{0, 0}, {100, 80}, {255, 255}});
    EXPECT_TRUE(engine->SetPoint(kBlue, 100, 120));
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {100, 120}, {255, 255}}));
}

TEST_F(Editing, SetPointInsertsInOrder) {
    Load({{0, 0}, {255, 255}});
    // The middle point goes in first, so the next two inserts land on either side of it and both
    // have to move later points up.
    EXPECT_TRUE(engine->SetPoint(kBlue, 128, 60));
    EXPECT_TRUE(engine->SetPoint(kBlue, 64, 30));
    EXPECT_TRUE(engine->SetPoint(kBlue, 200, 220));
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {64, 30}, {128, 60}, {200, 220}, {255, 255}}));
}

TEST_F(Editing, SetPointBeyondTheLastInputAppends) {
    Load({{0, 0}, {100, 255}});
    // The last point need not be at input 255. Here 180 lies past the last input, 100, so nothing
    // moves and the count goes from 2 to 3.
    EXPECT_TRUE(engine->SetPoint(kBlue, 180, 10));
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {100, 255}, {180, 10}}));
}

TEST_F(Editing, AFullCurveTakesNoNewPointButStillChangesOutputs) {
    // Leaving out input 77 gives 255 points, the largest number the BYTE count can hold, with one
    // input still free to try.
    PointList full;
    for (int x = 0; x < 256; ++x) {
        if (x != 77) full.emplace_back(x, 255 - x);
    }
    ASSERT_EQ(full.size(), 255u);
    Load(full);
    EXPECT_FALSE(engine->SetPoint(kBlue, 77, 1));
    EXPECT_EQ(engine->Curve(kBlue)->count, 255);
    EXPECT_EQ(Blue(), full);
    EXPECT_TRUE(engine->SetPoint(kBlue, 78, 5));
    // Input 78 sits at index 77, because the missing input 77 shifts every later point down by
    // one.
    EXPECT_EQ(engine->Curve(kBlue)->outputs[77], 5);
    // Once a point is gone the free input can be used again.
    engine->RemovePoint(kBlue, 200);
    EXPECT_TRUE(engine->SetPoint(kBlue, 77, 1));
    EXPECT_EQ(engine->Curve(kBlue)->count, 255);
}

TEST_F(Editing, SetPointRefusesValuesOutsideTheChannelRange) {
    Load({{0, 0}, {255, 255}});
    // The values just past each limit are tried. Cut to a BYTE, 256 would become 0 and hit the
    // existing first point, so the check has to come before any narrowing. Valid channels here are
    // 0 to 3.
    EXPECT_FALSE(engine->SetPoint(kBlue, 256, 10));
    EXPECT_FALSE(engine->SetPoint(kBlue, -1, 10));
    EXPECT_FALSE(engine->SetPoint(kBlue, 10, 300));
    EXPECT_FALSE(engine->SetPoint(4, 10, 10));
    EXPECT_FALSE(engine->SetPoint(-1, 10, 10));
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {255, 255}}));
}

TEST_F(Editing, RemovePointMovesTheRestDown) {
    Load({{0, 0}, {64, 30}, {128, 60}, {255, 255}});
    engine->RemovePoint(kBlue, 64);
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {128, 60}, {255, 255}}));
    // Removal needs an exact input; the nearby point at 128 must not be taken instead.
    engine->RemovePoint(kBlue, 65);  // no such point
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {128, 60}, {255, 255}}));
}

// The bounds are input values, not indexes, and left holds the points expected to remain.
struct RangeCase {
    int first;
    int last;
    PointList left;
};

class RemoveRange : public Editing, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RemoveRange, RemovesEveryPointWithBothEndsIncluded) {
    Load({{0, 0}, {10, 5}, {20, 30}, {30, 40}, {40, 90}, {255, 255}});
    engine->RemovePointRange(kBlue, GetParam().first, GetParam().last);
    EXPECT_EQ(Blue(), GetParam().left);
}

// The range 11 to 29 takes only the point at 20, while 21 to 29 falls between points and takes
// none. The end points have no special protection, so 0 to 255 empties the curve. A reversed range
// such as 200 to 100 removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Ranges, RemoveRange,
    ::testing::Values(
        RangeCase{10, 30, {{0, 0}, {40, 90}, {255, 255}}},
        RangeCase{11, 29, {{0, 0}, {10, 5}, {30, 40}, {40, 90}, {255, 255}}},
        RangeCase{21, 29, {{0, 0}, {10, 5}, {20, 30}, {30, 40}, {40, 90}, {255, 255}}},
        RangeCase{30, 30, {{0, 0}, {10, 5}, {20, 30}, {40, 90}, {255, 255}}},
        RangeCase{1, 254, {{0, 0}, {255, 255}}}, RangeCase{0, 255, {}},
        RangeCase{200, 100, {{0, 0}, {10, 5}, {20, 30}, {30, 40}, {40, 90}, {255, 255}}}));

TEST_F(Editing, MovePointKeepsTheOrderOfPoints) {
    Load({{0, 0}, {64, 30}, {128, 60}, {255, 255}});
    engine->MovePoint(kBlue, 64, 100, 200);
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {100, 200}, {128, 60}, {255, 255}}));
    // Both calls must leave the curve as it was. In the second, the point at 100 exists but its
    // target is out of range, so it must stay rather than be removed first.
    engine->MovePoint(kBlue, 50, 10, 10);    // no such point
    engine->MovePoint(kBlue, 100, 300, 10);  // outside the range
    EXPECT_EQ(Blue(), (PointList{{0, 0}, {100, 200}, {128, 60}, {255, 255}}));
}

// The result is an index into the points, not an input value, and the comparison is strict: input
// 64 gives index 0, and 65 gives index 1, the point at 64 itself. Input 256 is accepted and gives
// the last index, 3.
TEST_F(Editing, LeftNeighbourIsTheLastPointBelowTheInput) {
    Load({{0, 0}, {64, 30}, {128, 60}, {255, 255}});
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 0), std::nullopt);
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 1), 0);
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 64), 0);
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 65), 1);
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 255), 2);
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 256), 3);
    EXPECT_EQ(engine->LeftNeighbour(7, 100), std::nullopt);
}

TEST_F(Editing, LeftNeighbourOfALaterFirstPoint) {
    Load({{30, 0}, {255, 255}});
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 30), std::nullopt);
    // An input below the first point has no left neighbour, just like an input on it.
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 10), std::nullopt);
    EXPECT_EQ(engine->LeftNeighbour(kBlue, 31), 0);
}

TEST_F(Editing, ResetWritesTheDefaultCurveWhoseTableIsTheIdentity) {
    Load({{0, 40}, {90, 10}, {255, 200}});
    ToneCurve curve;
    ColorEngine::ResetToneCurve(curve);
    ToneCurveSet set;
    // Storing first fills the whole set, so only the blue curve is replaced before the reload. The
    // points loaded earlier are far from the identity, so a table left over from them would fail
    // the loop.
    engine->StoreCurves(set);
    set.curves[kBlue] = curve;
    engine->LoadCurves(set);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(engine->Curve(kBlue)->table[i], i);
}

}  // namespace
}  // namespace luma::color
