// The Options page, and the cut settings it shares with the Paper page.
#include "sheet_fixture.h"

namespace luma::ui::testing {
namespace {

// Drives the Options page through a live document sheet and checks both what its controls show and
// what ends up in the output record. Each test hands RunDocumentSheet a list of steps that look at
// the controls and give input; an effect is looked at in a later step, when the model is at rest
// again. The sheet opens on the Paper page, so a test that needs another paper chooses it there
// before it switches tabs. A run that ends with OK fills `out` for the checks that follow, while
// runs that end with Cancel are judged inside their steps.
class OptionsPageTest : public SheetTest {};

// Tab 0 is the Paper page and tab 1 this one. The switch is a step of its own, so the next step
// already finds the Options controls in the topmost window.
StepSource::Step ToOptions() {
    return [] { Tab(1); };
}

// The two number fields belong to entry 3: the coefficient is disabled at the default sharpness,
// entry 1, and both are open once entry 3 is chosen. The typed numbers then leave in the record
// next to the sharpness index, here 3 with 12 and 7.
TEST_F(OptionsPageTest, UserDefinitionOpensCoefficientAndOffsetAtZero) {
    EXPECT_EQ(RunDocumentSheet({ToOptions(),
                                [] {
                                    EXPECT_EQ(windows::Topmost().templateId, 120);
                                    EXPECT_EQ(
                                        Control(kSharpness).items,
                                        (std::vector<std::u16string>{u"Soft", u"Normal", u"Hard",
                                                                     u"User definition"}));
                                    EXPECT_EQ(Control(kSharpness).selection, 1);
                                    EXPECT_FALSE(Control(kCoefficient).enabled);
                                    // The way to entry 3 leads over entry 2, so the zeros expected
                                    // later must also hold after another choice, not just straight
                                    // from the default.
                                    Choose(kSharpness, 2);
                                },
                                [] { Choose(kSharpness, 3); },
                                [] {
                                    EXPECT_TRUE(Control(kCoefficient).enabled);
                                    EXPECT_TRUE(Control(kOffsetSpin).enabled);
                                    EXPECT_EQ(Text(kCoefficient), u"0");
                                    EXPECT_EQ(Text(kOffset), u"0");
                                    TypeInto(kCoefficient, u"12");
                                },
                                [] { TypeInto(kOffset, u"7"); }, [] { Click(IDOK); }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.sharpness, 3);
    EXPECT_EQ(out.dmPrivate.sharpnessCoefficient, 12);
    EXPECT_EQ(out.dmPrivate.sharpnessOffset, 7);
}

// Trying to leave the page triggers the range check. Tab(0) is refused, tab 1 stays, one beep
// sounds and the bad number is replaced by the nearest bound: a coefficient of 32 becomes 31, -1
// becomes 0, and an offset of 16 becomes 15.
TEST_F(OptionsPageTest, CoefficientAndOffsetOutOfRangeAreSetToTheBoundAndKeepThePage) {
    const struct {
        const char16_t* coefficient;
        const char16_t* offset;
        int focused;
        const char16_t* coefficientShown;
        const char16_t* offsetShown;
    } cases[] = {{u"32", u"0", kCoefficient, u"31", u"0"},
                 {u"-1", u"0", kCoefficient, u"0", u"0"},
                 {u"5", u"16", kOffset, u"5", u"15"},
                 {u"32", u"16", kCoefficient, u"31", u"16"}};  // the offset is not looked at then
    for (const auto& c : cases) {
        SCOPED_TRACE(luma::ToUtf8(c.coefficient) + " " + luma::ToUtf8(c.offset));
        // The beep count is cleared for each case, because the check below expects exactly one
        // beep from this sheet alone.
        windows::ResetBeeps();
        // Entry 3 has to be chosen before the typing, since the fields are disabled until then.
        // The steps may capture `c` by reference because they run before RunDocumentSheet returns.
        EXPECT_EQ(RunDocumentSheet({ToOptions(), [] { Choose(kSharpness, 3); },
                                    [&] { TypeInto(kCoefficient, c.coefficient); },
                                    [&] { TypeInto(kOffset, c.offset); }, [] { Tab(0); },
                                    [&] {
                                        EXPECT_EQ(windows::Topmost().currentTab, 1);
                                        EXPECT_EQ(windows::Beeps(), 1);
                                        EXPECT_TRUE(Control(c.focused).focused);
                                        EXPECT_EQ(Text(kCoefficient), c.coefficientShown);
                                        EXPECT_EQ(Text(kOffset), c.offsetShown);
                                        // Cancel is not held up by the range check: in the last
                                        // case the offset still reads 16 and the sheet closes all
                                        // the same.
                                        Click(IDCANCEL);
                                    }}),
                  CPSUI_CANCEL);
    }
}

TEST_F(OptionsPageTest, PresetDivisionsForceMarginCutAndDisableItsBox) {
    const struct {
        int paper;
        // Index in the cut list, which for a preset is also the value stored in multiCutSelection.
        int entry;
        SHORT cuts;
        // Positions beyond the cut count are expected as -1, as for X with entry 1: 890, -1, -1.
        SHORT p1, p2, p3;
    } cases[] = {{kW, 1, 2, 1020, 1270, -1},
                 {kW, 2, 2, 763, 1527, -1},
                 {kX, 1, 1, 890, -1, -1},
                 {kX, 2, 2, 593, 1187, -1},
                 {kL, 1, 1, 510, -1, -1}};
    for (const auto& c : cases) {
        // Shows paper and entry side by side: W has index 2, so its first preset reads 21.
        SCOPED_TRACE(c.paper * 10 + c.entry);
        EXPECT_EQ(RunDocumentSheet(
                      {ChoosePaper(c.paper), ToOptions(),
                       [&] {
                           // L has a shorter list with a single preset, which
                           // TheListFollowsThePaper checks.
                           if (c.paper != kL) {
                               EXPECT_EQ(Control(kMultiCut).items,
                                         (std::vector<std::u16string>{u"no cut", u"2 parts",
                                                                      u"3 parts", u"Custom..."}));
                           }
                           EXPECT_TRUE(Control(kMarginCut).enabled);
                           // The box is ticked by default, so it is cleared first. Without this,
                           // the tick seen after the choice could simply be the default.
                           Click(kMarginCut);  // off
                       },
                       [&] { Choose(kMultiCut, c.entry); },
                       [] {
                           EXPECT_TRUE(Control(kMarginCut).checked);
                           EXPECT_FALSE(Control(kMarginCut).enabled);
                           Click(IDOK);
                       }}),
                  CPSUI_OK);
        EXPECT_EQ(out.dmPrivate.multiCutSelection, c.entry);
        EXPECT_EQ(out.dmPrivate.cutCount, c.cuts);
        EXPECT_EQ(out.dmPrivate.cutPosition1, c.p1);
        EXPECT_EQ(out.dmPrivate.cutPosition2, c.p2);
        EXPECT_EQ(out.dmPrivate.cutPosition3, c.p3);
        // The forced tick must reach the record too, although the box was cleared by hand earlier
        // in the same run.
        EXPECT_EQ(out.dmPrivate.marginCut, 1);
    }
}

// Where "Custom..." is offered it comes last, so its index depends on the paper: 1 for M, 2 for L,
// 3 for W and X. Tests that choose it by index rely on this.
TEST_F(OptionsPageTest, TheListFollowsThePaper) {
    const struct {
        int paper;
        std::vector<std::u16string> items;
        // For the postcard the box is disabled although no cut is chosen; with the other papers it
        // gets disabled only once a division is selected.
        bool marginCutEnabled;
    } cases[] = {{kM, {u"no cut", u"Custom..."}, true},
                 // L's record offers one preset ("2 parts", one cut at 51.0 mm).
                 {kL, {u"no cut", u"2 parts", u"Custom..."}, true},
                 {kPostcard, {u"no cut"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paper);
        EXPECT_EQ(RunDocumentSheet({ChoosePaper(c.paper), ToOptions(),
                                    [&] {
                                        EXPECT_EQ(Control(kMultiCut).items, c.items);
                                        EXPECT_EQ(Control(kMultiCut).selection, 0);
                                        EXPECT_EQ(Control(kMarginCut).enabled, c.marginCutEnabled);
                                        Click(IDCANCEL);
                                    }}),
                  CPSUI_CANCEL);
    }
}

// W and X offer the same four entries, so entry 1 would remain a valid selection on either. Its
// return to entry 0 thus shows that the change of paper itself clears the division, not the lack
// of a matching entry.
TEST_F(OptionsPageTest, ChangingThePaperResetsTheCutsAndChoosingItAgainDoesNot) {
    EXPECT_EQ(RunDocumentSheet({ChoosePaper(kW), ToOptions(), [] { Choose(kMultiCut, 1); },
                                [] { Tab(0); },
                                [] { Choose(kPaperList, kW); },  // the same paper: no change
                                ToOptions(),
                                [] {
                                    EXPECT_EQ(Control(kMultiCut).selection, 1);
                                    Tab(0);
                                },
                                ChoosePaper(kX), ChoosePaper(kW), ToOptions(),
                                [] {
                                    // W is back but its earlier preset is not, since the stop at X
                                    // cleared it. The margin cut box, locked by the preset, is
                                    // free again.
                                    EXPECT_EQ(Control(kMultiCut).selection, 0);
                                    EXPECT_TRUE(Control(kMarginCut).checked);
                                    EXPECT_TRUE(Control(kMarginCut).enabled);
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.cutCount, 0);
    EXPECT_EQ(out.dmPrivate.multiCutSelection, 0);
    // After a reset the position is 0, unlike the -1 that a preset leaves in its unused positions.
    EXPECT_EQ(out.dmPrivate.cutPosition1, 0);
    EXPECT_EQ(out.dmPrivate.marginCut, 1);
}

// For M, entry 1 is "Custom...", and choosing it opens the dialog with a default division filled
// in. Cancel closes the dialog but leaves Custom selected with that default, so the record gets
// one cut at 640, the 64.0 mm shown as width A.
TEST_F(OptionsPageTest, CustomCancelledOnFirstUseStillSelectsTheDefaultDivision) {
    EXPECT_EQ(RunDocumentSheet({ChoosePaper(kM), ToOptions(), [] { Choose(kMultiCut, 1); },
                                [] {
                                    auto top = windows::Topmost();
                                    EXPECT_EQ(top.kind, windows::WindowKind::Dialog);
                                    EXPECT_EQ(top.templateId, 114);
                                    // The two widths add up to the paper length: 64.0 + 25.0 =
                                    // 89.0 mm.
                                    EXPECT_EQ(Text(kWidthA), u"64.0");
                                    EXPECT_EQ(Text(kWidthB), u"25.0");
                                    EXPECT_FALSE(Control(kThreeParts).enabled);
                                    EXPECT_FALSE(Control(kFourParts).enabled);
                                    EXPECT_EQ(Text(custom_cut::kPaperNameText), u"M");
                                    EXPECT_EQ(Text(custom_cut::kPaperLengthText), u"89.0 mm");
                                    Click(IDCANCEL);
                                },
                                [] {
                                    // Template 120 on top again means that Cancel closed only the
                                    // dialog; the sheet still runs and takes the OK below.
                                    EXPECT_EQ(windows::Topmost().templateId, 120);
                                    EXPECT_EQ(Control(kMultiCut).selection, 1);
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    // A custom division is stored as the negated list index: entry 1 becomes -1 here, and entry 3
    // becomes -3 for X. A preset keeps its positive index.
    EXPECT_EQ(out.dmPrivate.multiCutSelection, -1);
    EXPECT_EQ(out.dmPrivate.cutCount, 1);
    EXPECT_EQ(out.dmPrivate.cutPosition1, 640);
}

// The last accepted custom division outlives a change to a preset. The preset for X has its cut at
// 890, and if that overwrote the remembered division, Custom followed by Cancel could not bring
// back 510, 1020 and 1530.
TEST_F(OptionsPageTest, CancelKeepsTheRememberedCustomDivision) {
    // A custom division chosen with OK, a preset in between, then Custom and Cancel.
    EXPECT_EQ(RunDocumentSheet({ChoosePaper(kX), ToOptions(), [] { Choose(kMultiCut, 3); },
                                [] { Click(kFourParts); }, [] { Click(IDOK); },  // 510, 1020, 1530
                                [] { Choose(kMultiCut, 1); }, [] { Choose(kMultiCut, 3); },
                                [] {
                                    EXPECT_TRUE(Control(kFourParts).checked)
                                        << "the dialog starts from the memory";
                                    Click(IDCANCEL);
                                },
                                [] { Click(IDOK); }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.multiCutSelection, -3);
    // Four parts need three cuts, here one every 51.0 mm.
    EXPECT_EQ(out.dmPrivate.cutCount, 3);
    EXPECT_EQ(out.dmPrivate.cutPosition1, 510);
    EXPECT_EQ(out.dmPrivate.cutPosition2, 1020);
    EXPECT_EQ(out.dmPrivate.cutPosition3, 1530);
}

// Goes the other way, from record to page: a stored -3 has to select list index 3, and the margin
// cut box must be locked just as after a choice by hand. Paper 294 is W, which is 292 plus its
// list index 2.
TEST_F(OptionsPageTest, ARecordWithACustomDivisionSelectsCustom) {
    Record in = Defaults(kScsiPrinter);
    in.dmPublic.dmPaperSize = 294;
    // Both paper fields get the same number, as they do in the records the sheet writes.
    in.dmPrivate.paperCode = 294;
    in.dmPrivate.multiCutSelection = -3;
    in.dmPrivate.cutCount = 3;
    in.dmPrivate.cutPosition1 = 570;
    in.dmPrivate.cutPosition2 = 1140;
    in.dmPrivate.cutPosition3 = 1710;
    // DM_IN_BUFFER makes the sheet start from `in`; the other runs here pass no input record.
    EXPECT_EQ(RunDocumentSheet({ToOptions(),
                                [] {
                                    EXPECT_EQ(Control(kMultiCut).selection, 3);
                                    EXPECT_FALSE(Control(kMarginCut).enabled);
                                    Click(IDCANCEL);
                                }},
                               DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT, &in.dmPublic),
              CPSUI_CANCEL);
}

// The lists and the coefficient are moved off their defaults before the button is clicked, so a
// value that it failed to restore would show. Sharpness goes before the coefficient because that
// field is disabled until entry 3 is chosen.
TEST_F(OptionsPageTest, DefaultsRestoresEveryChoice) {
    EXPECT_EQ(RunDocumentSheet({ChoosePaper(kW), ToOptions(), [] { Choose(kDensity, 1); },
                                [] { Choose(kSharpness, 3); }, [] { TypeInto(kCoefficient, u"9"); },
                                [] { Choose(kPrintingMode, 1); }, [] { Choose(kMultiCut, 2); },
                                [] { Click(kDefaults); },
                                [] {
                                    EXPECT_EQ(Control(kDensity).selection, 0);
                                    EXPECT_EQ(Control(kSharpness).selection, 1);
                                    EXPECT_EQ(Control(kPrintingMode).selection, 0);
                                    EXPECT_EQ(Control(kMultiCut).selection, 0);
                                    // The preset had forced this tick; it remains because the
                                    // default is ticked as well.
                                    EXPECT_TRUE(Control(kMarginCut).checked);
                                    EXPECT_EQ(Text(kCoefficient), u"0");
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.density, 0);
    EXPECT_EQ(out.dmPrivate.sharpness, 1);
    EXPECT_EQ(out.dmPrivate.sharpnessCoefficient, 0);
    EXPECT_EQ(out.dmPrivate.printingMode, 0);
    EXPECT_EQ(out.dmPrivate.multiCutSelection, 0);
    EXPECT_EQ(out.dmPrivate.cutCount, 0);
}

// DM_NOPERMISSION makes the page read-only. Changing tabs and Cancel still work, which lets the
// test reach the page and close the sheet again.
TEST_F(OptionsPageTest, WithoutPermissionEveryControlIsDisabled) {
    EXPECT_EQ(
        RunDocumentSheet({ToOptions(),
                          [] {
                              // Labels are listed with their fields because they are disabled too.
                              // The loop looks at these ids alone, so a control added to the page
                              // has to be added here by hand.
                              for (int id : {options::kDensityLabel, kDensity,
                                             options::kSharpnessLabel, kSharpness, kCoefficient,
                                             kCoefficientSpin, options::kCoefficientLabel, kOffset,
                                             kOffsetSpin, options::kOffsetLabel,
                                             options::kPrintingModeLabel, kPrintingMode, kMarginCut,
                                             options::kMultiCutLabel, kMultiCut, kDefaults})
                                  EXPECT_FALSE(Control(id).enabled) << id;
                              Click(IDCANCEL);
                          }},
                         DM_OUT_BUFFER | DM_PROMPT | DM_NOPERMISSION),
        CPSUI_CANCEL);
}

}  // namespace
}  // namespace luma::ui::testing
