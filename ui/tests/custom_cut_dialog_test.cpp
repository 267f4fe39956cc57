// The Custom cut dialog, opened from the Options page as a person opens it.
#include "sheet_fixture.h"

namespace luma::ui::testing {
namespace {

// Plays the Custom cut dialog inside a whole run of the document sheet, checking first what the
// dialog shows and then what the sheet writes to `out`. InDialog puts the opening steps before a
// test's own steps and the sheet's OK after them, so a test must close the dialog itself, with OK
// or Cancel. The dialog shows part widths in millimetres with one decimal. The record holds cut
// positions in tenths, each counted from the start of the paper and not from the cut before.
class CustomCutDialogTest : public SheetTest {
  protected:
    // Opens the dialog on `paper`, runs `steps` in it, then OK on the sheet.
    LONG InDialog(int paper, std::vector<StepSource::Step> steps) {
        std::vector<StepSource::Step> all{
            ChoosePaper(paper), [] { Tab(1); },
            [] {
                // The custom entry is the last one, and its index depends on the paper chosen
                // before, so it is worked out when the step runs. Four entries give index 3.
                int custom = static_cast<int>(Control(kMultiCut).items.size()) - 1;
                Choose(kMultiCut, custom);
            }};
        for (auto& step : steps) all.push_back(std::move(step));
        all.push_back([] {
            // A dialog left open would receive the OK meant for the sheet; this check names that
            // cause.
            EXPECT_EQ(windows::Topmost().templateId, 120) << "the dialog should be closed by now";
            Click(IDOK);
        });
        return RunDocumentSheet(std::move(all));
    }
};

TEST_F(CustomCutDialogTest, OneCutOnWShowsTheRemainderAndTheFullLengthLimit) {
    EXPECT_EQ(InDialog(kW, {[] {
                                EXPECT_TRUE(Control(kTwoParts).checked);
                                // The two widths fill paper W: 102.0 + 127.0 = 229.0.
                                EXPECT_EQ(Text(kWidthA), u"102.0");
                                EXPECT_EQ(Text(kWidthB), u"127.0");
                                EXPECT_EQ(Text(kWidthC), u"");
                                EXPECT_EQ(Text(kWidthD), u"");
                                // With two parts the upper limit is the whole length; no smallest
                                // width is held back for the remainder.
                                EXPECT_EQ(Text(kRangeA), u"(25.0-229.0)");
                                EXPECT_EQ(Text(kRangeB), u"");
                                EXPECT_EQ(Text(custom_cut::kPaperLengthText), u"229.0 mm");
                                EXPECT_FALSE(Control(kWidthC).enabled);
                                EXPECT_FALSE(Control(kWidthD).enabled);
                                TypeInto(kWidthA, u"229.0");
                            },
                            [] { PressKey("Tab"); },
                            [] {
                                // 229.0 - 229.0 leaves zero, which is written without a digit
                                // before the point.
                                EXPECT_EQ(Text(kWidthB), u".0");
                                Click(IDOK);
                            }}),
              CPSUI_OK);
    // A custom cut is stored as a negative selection: -1 here for one cut, -3 for the three cuts
    // of four parts.
    EXPECT_EQ(out.dmPrivate.multiCutSelection, -1);
    EXPECT_EQ(out.dmPrivate.cutCount, 1);
    EXPECT_EQ(out.dmPrivate.cutPosition1, 2290);
}

TEST_F(CustomCutDialogTest, FourPartsOnXStartFromTheDefaults) {
    EXPECT_EQ(InDialog(kX, {[] { Click(kFourParts); },
                            [] {
                                // The defaults fill paper X: 51.0 + 51.0 + 51.0 + 25.0 = 178.0.
                                EXPECT_EQ(Text(kWidthA), u"51.0");
                                EXPECT_EQ(Text(kWidthB), u"51.0");
                                EXPECT_EQ(Text(kWidthC), u"51.0");
                                EXPECT_EQ(Text(kWidthD), u"25.0");
                                // Each upper limit leaves 25.0 for every part still to come: 178.0
                                // - 3 x 25.0 = 103.0 for a, 178.0 - 51.0 - 2 x 25.0 = 77.0 for b,
                                // and 178.0 - 102.0 - 25.0 = 51.0 for c.
                                EXPECT_EQ(Text(kRangeA), u"(25.0-103.0)");
                                EXPECT_EQ(Text(kRangeB), u"(25.0- 77.0)");
                                EXPECT_EQ(Text(kRangeC), u"(25.0- 51.0)");
                                EXPECT_TRUE(Control(kWidthC).enabled);
                                EXPECT_TRUE(Control(kWidthD).enabled);
                                EXPECT_FALSE(Control(custom_cut::kPictureTwo).visible);
                                EXPECT_TRUE(Control(custom_cut::kPictureFour).visible);
                                // The two pictures share one place, so only one of them may be
                                // visible at a time.
                                EXPECT_EQ(Control(custom_cut::kPictureFour).rect.left,
                                          Control(custom_cut::kPictureTwo).rect.left);
                                Click(IDOK);
                            }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.multiCutSelection, -3);
    // Positions add up the widths: 51.0, then 102.0, then 153.0. The last part needs no position
    // of its own.
    EXPECT_EQ(out.dmPrivate.cutPosition1, 510);
    EXPECT_EQ(out.dmPrivate.cutPosition2, 1020);
    EXPECT_EQ(out.dmPrivate.cutPosition3, 1530);
}

TEST_F(CustomCutDialogTest, ThreePartsOnX) {
    EXPECT_EQ(InDialog(kX, {[] { Click(kThreeParts); },
                            [] {
                                // A third of 178.0 is not a whole number of tenths, so the middle
                                // part takes the odd one: 59.3 + 59.4 + 59.3.
                                EXPECT_EQ(Text(kWidthA), u"59.3");
                                EXPECT_EQ(Text(kWidthB), u"59.4");
                                EXPECT_EQ(Text(kWidthC), u"59.3");
                                // 178.0 - 59.3 for a - 25.0 kept for c = 93.7.
                                EXPECT_EQ(Text(kRangeB), u"(25.0- 93.7)");
                                EXPECT_TRUE(Control(kWidthB).enabled);
                                Click(IDCANCEL);
                            }}),
              CPSUI_OK);
}

TEST_F(CustomCutDialogTest, AWidthBelowTheSmallestBeepsAndKeepsTheDialog) {
    // 24.9 is one tenth under the lower limit of 25.0.
    EXPECT_EQ(InDialog(kW, {[] { TypeInto(kWidthA, u"24.9"); }, [] { Click(IDOK); },
                            [] {
                                EXPECT_EQ(windows::Topmost().templateId, 114);
                                EXPECT_EQ(windows::Beeps(), 1);
                                EXPECT_TRUE(Control(kWidthA).focused);
                                TypeInto(kWidthA, u"30.25");
                            },
                            [] { Click(IDOK); }}),
              CPSUI_OK);
    // The second decimal is cut off, not rounded: 30.25 becomes 302 tenths.
    EXPECT_EQ(out.dmPrivate.cutPosition1, 302);
    EXPECT_EQ(out.dmPrivate.cutPosition2, 2290) << "a plus the remainder shown in b";
}

TEST_F(CustomCutDialogTest, TheRemainderFollowsWhenAnEditIsLeft) {
    EXPECT_EQ(InDialog(kW, {[] { Click(kThreeParts); }, [] { TypeInto(kWidthA, u"30"); },
                            [] { PressKey("Tab"); },
                            [] {
                                EXPECT_EQ(Text(kWidthA), u"30.0");
                                // 229.0 - 30.0 - 25.0 kept for c = 174.0.
                                EXPECT_EQ(Text(kRangeB), u"(25.0-174.0)");
                                // b keeps its 76.4, c shows what is left: 229.0 - 30.0 - 76.4
                                EXPECT_EQ(Text(kWidthB), u"76.4");
                                EXPECT_EQ(Text(kWidthC), u"122.6");
                                Click(kThreeParts);  // already checked: the typed widths stay
                            },
                            [] {
                                EXPECT_EQ(Text(kWidthA), u"30.0");
                                Click(IDOK);
                            }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.cutCount, 2);
    EXPECT_EQ(out.dmPrivate.cutPosition1, 300);
    // 30.0 + 76.4 = 106.4, the end of b.
    EXPECT_EQ(out.dmPrivate.cutPosition2, 1064);
}

TEST_F(CustomCutDialogTest, ALaterPartBeyondItsLimitIsRefused) {
    // With a at 59.3 the limit for b is 93.7, so 100.0 is too wide although it would still fit on
    // the paper.
    EXPECT_EQ(InDialog(kX, {[] { Click(kThreeParts); }, [] { TypeInto(kWidthB, u"100.0"); },
                            [] { Click(IDOK); },
                            [] {
                                EXPECT_EQ(windows::Topmost().templateId, 114);
                                EXPECT_TRUE(Control(kWidthB).focused);
                                // Cancel gets out past the refused width, so that the closing OK
                                // reaches the sheet.
                                Click(IDCANCEL);
                            }}),
              CPSUI_OK);
}

}  // namespace
}  // namespace luma::ui::testing
