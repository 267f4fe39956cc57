// The Fine Adjust dialog through the document sheet: points placed and
// dragged with the mouse, the channel list, Defaults, OK and Cancel, and
// curves from outside whose bytes say anything.
#include "color/color_engine.h"
#include "color_pages_fixture.h"

namespace luma::ui::testing {
namespace {

// Drives the Fine Adjust dialog with the mouse and compares the curves the sheet writes to `out`
// with the expected points. RunWithCurves builds a default record around the given curves, goes to
// the colour page and opens the dialog before a test's own steps run. A test then has two windows
// to close, first the dialog and then the sheet. AllCurveThrough makes the starting curves, and
// Points turns a stored curve into a list that can be compared.
class FineAdjustDialogTest : public ColorPagesTest {
  protected:
    // The sheet from a record whose curves are `curves`, the dialog opened.
    LONG RunWithCurves(const color::ToneCurveSet& curves, std::vector<StepSource::Step> steps) {
        // The record is built afresh on each call, so a test that loops over cases carries nothing
        // over from the run before.
        in_ = Defaults(kScsiPrinter);
        color::ColorAdjust adjust{};
        color::ResetColorAdjust(adjust);
        SetColor(in_, adjust, curves);
        // The opening steps go in front, so the test's first step already finds the dialog open.
        steps.insert(steps.begin(), {ToColor(), [] { Click(kFineAdjust); }});
        return RunFrom(in_, std::move(steps));
    }
    Record in_{};
};

// The All curve on, through the given points.
color::ToneCurveSet AllCurveThrough(std::initializer_list<std::pair<int, int>> points) {
    color::ToneCurveSet set{};
    color::ResetToneCurveSet(set);
    set.adjust = 1;
    auto& curve = set.curves[color::kAll];
    // The points that the reset put in are dropped. An empty list therefore leaves a curve without
    // points, which some tests fill themselves.
    curve.count = 0;
    for (auto [x, y] : points) {
        // Points are stored in the order given, with no sorting or checking, so the caller lists
        // them by rising input and within 0 to 255.
        curve.inputs[curve.count] = static_cast<BYTE>(x);
        curve.outputs[curve.count] = static_cast<BYTE>(y);
        ++curve.count;
    }
    return set;
}

std::vector<std::pair<int, int>> Points(const color::ToneCurve& curve) {
    std::vector<std::pair<int, int>> points;
    // Only the first `count` entries belong to the curve; whatever the arrays hold after them is
    // left out of the comparison.
    for (int i = 0; i < curve.count; ++i) points.emplace_back(curve.inputs[i], curve.outputs[i]);
    return points;
}

using PointList = std::vector<std::pair<int, int>>;

// A press at input 100 takes along the point at 95, five to its left, but leaves the one at 85,
// fifteen away, and adds a new point. With a point at 250 and a press at 255, a single point
// remains at the right end, with the pressed output. At input 0 the end point keeps its input and
// changes only its output, from 0 to 40.
TEST_F(FineAdjustDialogTest, APressPicksUpAnInnerPointUpToTenToItsLeft) {
    const struct {
        PointList before;
        int h, v;
        PointList after;
    } cases[] = {
        {{{0, 0}, {95, 90}, {255, 255}}, 100, 120, {{0, 0}, {100, 120}, {255, 255}}},
        {{{0, 0}, {85, 90}, {255, 255}}, 100, 120, {{0, 0}, {85, 90}, {100, 120}, {255, 255}}},
        {{{0, 0}, {250, 240}, {255, 255}}, 255, 200, {{0, 0}, {255, 200}}},
        {{{0, 0}, {255, 255}}, 0, 40, {{0, 40}, {255, 255}}},  // an end point only takes the output
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        // The helper takes an initializer list, which cannot be made from a vector at run time, so
        // the case's points are appended below.
        color::ToneCurveSet set = AllCurveThrough({});
        for (auto [x, y] : c.before) {
            auto& curve = set.curves[color::kAll];
            curve.inputs[curve.count] = static_cast<BYTE>(x);
            curve.outputs[curve.count++] = static_cast<BYTE>(y);
        }
        EXPECT_EQ(
            RunWithCurves(set, {[&] { MouseAtCurve(windows::MouseAction::Down, c.h, c.v); },
                                [&] {
                                    // The read-outs are checked between Down and Up, so they must
                                    // follow the press itself and not wait for the release.
                                    EXPECT_EQ(Text(kInputShown), ToUtf16(std::to_string(c.h)));
                                    EXPECT_EQ(Text(kOutputShown), ToUtf16(std::to_string(c.v)));
                                    MouseAtCurve(windows::MouseAction::Up, c.h, c.v);
                                },
                                [] { Click(IDOK); }, [] { Click(IDOK); }}),
            CPSUI_OK);
        EXPECT_EQ(Points(CurvesOf(out).curves[color::kAll]), c.after);
    }
}

// Dragging the point at 100 to 160 passes the one at 150, which disappears. Dragging the end point
// from (0, 0) to (20, 30) leaves (0, 0) in place and adds a point at the target. A drag to the
// left, from 128 to 60, with nothing in between simply moves the point.
TEST_F(FineAdjustDialogTest, DraggingAcrossPointsDeletesThemAndAnEndPointLeavesACopy) {
    const struct {
        PointList before;
        int fromH, fromV, toH, toV;
        PointList after;
    } cases[] = {
        {{{0, 0}, {100, 100}, {150, 150}, {255, 255}},
         100,
         100,
         160,
         180,
         {{0, 0}, {160, 180}, {255, 255}}},
        {{{0, 0}, {255, 255}}, 0, 0, 20, 30, {{0, 0}, {20, 30}, {255, 255}}},
        {{{0, 0}, {128, 128}, {255, 255}}, 128, 128, 60, 200, {{0, 0}, {60, 200}, {255, 255}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toH);
        color::ToneCurveSet set = AllCurveThrough({});
        for (auto [x, y] : c.before) {
            auto& curve = set.curves[color::kAll];
            curve.inputs[curve.count] = static_cast<BYTE>(x);
            curve.outputs[curve.count++] = static_cast<BYTE>(y);
        }
        EXPECT_EQ(
            RunWithCurves(set, {[&] { MouseAtCurve(windows::MouseAction::Down, c.fromH, c.fromV); },
                                [&] { MouseAtCurve(windows::MouseAction::Move, c.toH, c.toV); },
                                [&] { MouseAtCurve(windows::MouseAction::Up, c.toH, c.toV); },
                                [] { Click(IDOK); }, [] { Click(IDOK); }}),
            CPSUI_OK);
        EXPECT_EQ(Points(CurvesOf(out).curves[color::kAll]), c.after);
    }
}

TEST_F(FineAdjustDialogTest, PressesOutsideTheGraphOrWithCurvesOffDoNothing) {
    color::ToneCurveSet off = AllCurveThrough({{0, 0}, {255, 255}});
    // The points stay in the set, only the switch is off; the first press below must therefore
    // leave no point at (100, 100).
    off.adjust = 0;
    EXPECT_EQ(
        RunWithCurves(
            off,
            {[] {
                 EXPECT_FALSE(Control(kEachColor).enabled);
                 EXPECT_FALSE(Control(kChannels).enabled);
                 EXPECT_FALSE(Control(kCurveDefaults).enabled);
                 MouseAtCurve(windows::MouseAction::Down, 100, 100);
             },
             [] { MouseAtCurve(windows::MouseAction::Up, 100, 100); }, [] { Click(kCurvesOn); },
             [] { MouseAtCurve(windows::MouseAction::Down, -11, 100); },  // left of the edge
             [] { MouseAtCurve(windows::MouseAction::Up, -11, 100); },
             [] { MouseAtCurve(windows::MouseAction::Down, 50, 257); },  // above the top
             [] { MouseAtCurve(windows::MouseAction::Up, 50, 257); },
             [] {
                 // A dash means that no point has been picked yet, so none of the presses so far
                 // was taken.
                 EXPECT_EQ(Text(kInputShown), u"-");
                 MouseAtCurve(windows::MouseAction::Down, 50, 256);  // one above: output 255
             },
             [] { MouseAtCurve(windows::MouseAction::Up, 50, 256); }, [] { Click(IDOK); },
             [] { Click(IDOK); }}),
        CPSUI_OK);
    const auto curves = CurvesOf(out);
    EXPECT_EQ(curves.adjust, 1);
    // Of the four presses only the last left a point, its output held to 255 although it was made
    // at 256.
    EXPECT_EQ(Points(curves.curves[color::kAll]), (PointList{{0, 0}, {50, 255}, {255, 255}}));
}

TEST_F(FineAdjustDialogTest, TheGraphsTopEdgeTakesAPointInBothLanguages) {
    // In Japanese too the graph lies clear of the boxes above it: a press on
    // its top row and just above it places points and ticks no box.
    for (LANGID language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
        SCOPED_TRACE(language);
        // The language is set before the sheet is run, so that the dialog is laid out in it from
        // the start.
        LumaSetUiLanguage(language);
        EXPECT_EQ(RunWithCurves(AllCurveThrough({{0, 0}, {255, 255}}),
                                {[] { MouseAtCurve(windows::MouseAction::Down, 60, 255); },
                                 [] { MouseAtCurve(windows::MouseAction::Up, 60, 255); },
                                 [] { MouseAtCurve(windows::MouseAction::Down, 200, 256); },
                                 [] { MouseAtCurve(windows::MouseAction::Up, 200, 256); },
                                 [] {
                                     EXPECT_FALSE(Control(kEachColor).checked);
                                     EXPECT_TRUE(Control(kCurvesOn).checked);
                                     Click(IDOK);
                                 },
                                 [] { Click(IDOK); }}),
                  CPSUI_OK);
        // The press at 256 gives output 255, the same as the press on the top row itself.
        EXPECT_EQ(Points(CurvesOf(out).curves[color::kAll]),
                  (PointList{{0, 0}, {60, 255}, {200, 255}, {255, 255}}));
    }
}

// The press lies five pixels left of the graph, still near enough to count, unlike one at -11 in
// the test above. Input and output both come out as 1, not 0, so a single point stays off the
// lowest value in both directions.
TEST_F(FineAdjustDialogTest, ASinglePointCurvePressedAtTheLeftEdgeGetsInputOne) {
    color::ToneCurveSet set = AllCurveThrough({{0, 0}, {255, 255}});
    // Only the kind changes; the point list is kept beside the single point, and the last check
    // relies on that.
    set.curves[color::kAll].kind = color::SinglePoint;
    EXPECT_EQ(RunWithCurves(set, {[] { MouseAtCurve(windows::MouseAction::Down, -5, 0); },
                                  [] { MouseAtCurve(windows::MouseAction::Up, -5, 0); },
                                  [] { Click(IDOK); }, [] { Click(IDOK); }}),
              CPSUI_OK);
    const auto& curve = CurvesOf(out).curves[color::kAll];
    EXPECT_EQ(curve.pointInput, 1);
    EXPECT_EQ(curve.pointOutput, 1);
    EXPECT_EQ(Points(curve), (PointList{{0, 0}, {255, 255}}));  // the point list stays
}

TEST_F(FineAdjustDialogTest, EachColorSwitchesTheListAndEditsTheChosenChannel) {
    color::ToneCurveSet set = AllCurveThrough({{0, 0}, {255, 255}});
    // The stored channel is Green while each-colour is off, so the list must first show All Color,
    // at index 3, and come back to Green only when the box is ticked.
    set.channel = 1;
    EXPECT_EQ(RunWithCurves(
                  set, {[] {
                            EXPECT_EQ(Control(kChannels).items,
                                      (std::vector<std::u16string>{u"Red", u"Green", u"Blue",
                                                                   u"All Color"}));
                            EXPECT_EQ(Control(kChannels).selection, 3);
                            Click(kEachColor);
                        },
                        [] {
                            // All Color leaves the list here, so the indexes 0 to 2 stand for the
                            // three colours alone.
                            EXPECT_EQ(Control(kChannels).items,
                                      (std::vector<std::u16string>{u"Red", u"Green", u"Blue"}));
                            EXPECT_EQ(Control(kChannels).selection, 1);  // the channel chosen last
                            EXPECT_TRUE(Control(kChannels).enabled);
                            Choose(kChannels, 2);
                        },
                        [] { MouseAtCurve(windows::MouseAction::Down, 128, 60); },
                        [] { MouseAtCurve(windows::MouseAction::Up, 128, 60); },
                        [] { Click(IDOK); }, [] { Click(IDOK); }}),
              CPSUI_OK);
    const auto curves = CurvesOf(out);
    EXPECT_EQ(curves.eachColor, 1);
    EXPECT_EQ(curves.channel, 2);
    // Blue had only its two reset end points, so the press adds the one in the middle. The All
    // curve must stay as it was, which shows that the edit went to the chosen channel.
    EXPECT_EQ(Points(curves.curves[color::kBlue]), (PointList{{0, 0}, {128, 60}, {255, 255}}));
    EXPECT_EQ(Points(curves.curves[color::kAll]), (PointList{{0, 0}, {255, 255}}));
}

TEST_F(FineAdjustDialogTest, DefaultsSwitchesTheCurvesOnAndResetsAllFour) {
    color::ToneCurveSet set = AllCurveThrough({{0, 0}, {90, 30}, {255, 255}});
    // The start differs from the defaults in several ways at once: each-colour on, Blue chosen, an
    // extra point in All and a raised start in Red.
    set.eachColor = 1;
    set.channel = 2;
    set.curves[color::kRed].outputs[0] = 50;
    // The press fills the read-outs, so that the dashes checked later prove that Defaults cleared
    // them.
    EXPECT_EQ(RunWithCurves(set, {[] { MouseAtCurve(windows::MouseAction::Down, 40, 40); },
                                  [] { MouseAtCurve(windows::MouseAction::Up, 40, 40); },
                                  [] { Click(kCurveDefaults); },
                                  [] {
                                      EXPECT_TRUE(Control(kCurvesOn).checked);
                                      EXPECT_FALSE(Control(kEachColor).checked);
                                      EXPECT_EQ(Control(kChannels).selection, 3);
                                      EXPECT_EQ(Control(kChannels).text, u"All Color");
                                      EXPECT_EQ(Text(kInputShown), u"-");
                                      EXPECT_EQ(Text(kOutputShown), u"-");
                                      Click(IDOK);
                                  },
                                  [] { Click(IDOK); }}),
              CPSUI_OK);
    color::ToneCurveSet expected{};
    color::ResetToneCurveSet(expected);
    // The result is a freshly reset set with the curves switched on.
    expected.adjust = 1;
    const auto curves = CurvesOf(out);
    // Comparing the whole set also covers the channel, the each-colour flag and the curves that
    // are not on show.
    EXPECT_TRUE(SameBytes(&curves, &expected, sizeof expected));
}

TEST_F(FineAdjustDialogTest, CancelKeepsThePagesCurvesAndStillMarksTheSheetChanged) {
    const color::ToneCurveSet set = AllCurveThrough({{0, 0}, {255, 255}});
    EXPECT_EQ(RunWithCurves(set, {[] { MouseAtCurve(windows::MouseAction::Down, 100, 200); },
                                  [] { MouseAtCurve(windows::MouseAction::Up, 100, 200); },
                                  [] { Click(IDCANCEL); },
                                  [] {
                                      // Cancel closes only the dialog, so the sheet is on top
                                      // again and still needs its own OK.
                                      EXPECT_EQ(windows::Topmost().templateId, 127);
                                      EXPECT_TRUE(windows::Topmost().changed);
                                      Click(IDOK);
                                  }}),
              CPSUI_OK);
    // The point placed at (100, 200) is gone: the sheet writes back the very bytes it was given.
    EXPECT_TRUE(SameBytes(out.dmPrivate.toneCurves, &set, sizeof set));
}

// Channel bytes past the three colours are run with each-colour off, on, and set to a value other
// than 0 or 1. The selection must fall back to Red when each-colour is on and to All Color when it
// is off.
TEST_F(FineAdjustDialogTest, AChannelByteFromOutsideNeverPicksACurveBeyondTheFour) {
    for (BYTE channel : {BYTE{3}, BYTE{4}, BYTE{200}, BYTE{255}}) {
        for (BYTE eachColor : {BYTE{0}, BYTE{1}, BYTE{7}}) {
            SCOPED_TRACE(std::to_string(channel) + " " + std::to_string(eachColor));
            color::ToneCurveSet set = AllCurveThrough({{0, 0}, {255, 255}});
            set.channel = channel;
            set.eachColor = eachColor;
            for (auto& curve : set.curves) curve.count = 255;  // and counts at their largest
            EXPECT_EQ(RunWithCurves(set, {[&] {
                                              EXPECT_EQ(Control(kChannels).selection,
                                                        eachColor ? 0 : 3);
                                              // The press and the long drag from 77 to 250 make
                                              // the dialog edit a curve whose count is already at
                                              // its largest.
                                              MouseAtCurve(windows::MouseAction::Down, 77, 99);
                                          },
                                          [] { MouseAtCurve(windows::MouseAction::Move, 250, 10); },
                                          [] { MouseAtCurve(windows::MouseAction::Up, 250, 10); },
                                          [] { Click(IDOK); }, [] { Click(IDOK); }}),
                      CPSUI_OK);
            const auto curves = CurvesOf(out);
            // The channel is written back as 0 whatever came in, and an each-colour byte of 7
            // comes back as 1.
            EXPECT_EQ(curves.channel, 0);
            EXPECT_EQ(curves.eachColor, eachColor ? 1 : 0);
            for (const auto& curve : curves.curves) EXPECT_LE(curve.count, 255);
        }
    }
}

}  // namespace
}  // namespace luma::ui::testing
