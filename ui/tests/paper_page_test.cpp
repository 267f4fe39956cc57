// The Paper page, driven through the common property-sheet UI.
#include "sheet_fixture.h"

namespace luma::ui::testing {
namespace {

// Drives the first page of the document sheet, where paper, orientation, copies, scaling and
// continuous print are chosen, and checks the controls and the record that comes out. Tab(1) and
// OK are attempts to leave the page, and they trigger the check of its numbers; a refusal shows as
// an unchanged tab, a beep and the focus on the bad field. OK or Apply brings the values to `out`,
// which is read after the sheet has closed. Runs that end in Cancel without an Apply are judged
// inside their steps.
class PaperPageTest : public SheetTest {};

// One sheet is only looked at, to see the defaults, and then each paper gets a sheet of its own.
// The pixel text is read before and after the switch to landscape and must stay the same: it gives
// the long side first in either orientation.
TEST_F(PaperPageTest, ShowsTheRecordAndThePixelsOfEachPaper) {
    const struct {
        int index;
        const char16_t* pixels;
    } papers[] = {{kM, u"1592x1112dots"},
                  {kL, u"1892x1268dots"},
                  {kW, u"2788x1892dots"},
                  {kX, u"2176x1592dots"},
                  {kPostcard, u"1892x1268dots"}};
    EXPECT_EQ(RunDocumentSheet({[] {
                  auto top = windows::Topmost();
                  EXPECT_EQ(top.kind, windows::WindowKind::PropertySheet);
                  EXPECT_EQ(top.templateId, 110);
                  auto list = Control(kPaperList);
                  EXPECT_EQ(list.items,
                            (std::vector<std::u16string>{u"M", u"L", u"W", u"X", u"Postcard"}));
                  EXPECT_EQ(list.selection, kM);
                  EXPECT_EQ(Text(kCopies), u"1");
                  EXPECT_EQ(Text(kScaling), u"100");
                  EXPECT_TRUE(Control(kPortrait).checked);
                  EXPECT_EQ(Text(paper::kCopiesRange), u"(1-240)");
                  EXPECT_EQ(Control(kCopiesSpin).rangeMax, 240);
                  EXPECT_FALSE(top.changed) << "showing the record is no change";
                  Click(IDCANCEL);
              }}),
              CPSUI_CANCEL);
    for (const auto& paper : papers) {
        EXPECT_EQ(RunDocumentSheet({[index = paper.index] { Choose(kPaperList, index); },
                                    [pixels = paper.pixels] {
                                        EXPECT_EQ(Text(kPixels), pixels);
                                        Click(kLandscape);
                                    },
                                    [pixels = paper.pixels] {
                                        EXPECT_EQ(Text(kPixels), pixels);
                                        Click(IDOK);
                                    }}),
                  CPSUI_OK);
        EXPECT_EQ(out.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
        // Paper codes follow the list order from 292, so M is 292, W is 294 and Postcard is 296. L
        // and Postcard show the same pixels, which leaves the code, 293 or 296, to tell them
        // apart.
        EXPECT_EQ(out.dmPrivate.paperCode, 292 + paper.index);
        EXPECT_EQ(out.dmPublic.dmPaperSize, 292 + paper.index);
    }
}

// Copies and scaling that the page refuses: it beeps, keeps the page and
// puts the focus, with the text selected, on the wrong value.
TEST_F(PaperPageTest, RefusesToBeLeftWithCopiesOrScalingOutOfRange) {
    // The table pairs each bound with its neighbour outside. For copies 1 and 240 pass while 0 and
    // 241 are refused; for scaling 25 and 400 pass while 24 and 401 are refused.
    const struct {
        int id;
        const char16_t* text;
        bool refused;
    } cases[] = {{kCopies, u"241", true},  {kCopies, u"240", false}, {kCopies, u"0", true},
                 {kCopies, u"-1", true},   {kCopies, u"1", false},   {kScaling, u"24", true},
                 {kScaling, u"401", true}, {kScaling, u"25", false}, {kScaling, u"400", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(luma::ToUtf8(c.text));
        // Accepted values must be silent, so the count starts from zero each time; a beep left
        // over from a refused case would fail the next accepted one.
        windows::ResetBeeps();
        EXPECT_EQ(RunDocumentSheet({[&] { TypeInto(c.id, c.text); }, [] { Tab(1); },
                                    [&] {
                                        auto top = windows::Topmost();
                                        // A refused number keeps tab 0 with template 110, while an
                                        // accepted one lets Tab(1) through to the Options page,
                                        // template 120.
                                        EXPECT_EQ(top.currentTab, c.refused ? 0 : 1);
                                        EXPECT_EQ(top.templateId, c.refused ? 110 : 120);
                                        EXPECT_EQ(windows::Beeps(), c.refused ? 1 : 0);
                                        if (c.refused) {
                                            EXPECT_TRUE(Control(c.id).focused);
                                            EXPECT_EQ(windows::BeepTypes().front(),
                                                      MB_ICONQUESTION);
                                        }
                                        Click(IDCANCEL);
                                    }}),
                  CPSUI_CANCEL);
    }
}

// The copies are typed first and are wrong as well, 300 against a maximum of 240, yet the focus
// goes to the scaling, 10 against a minimum of 25. With a single beep for the pair, this fixes the
// order of the check: scaling first, and it stops at the first bad number.
TEST_F(PaperPageTest, BothWrongPutsTheFocusOnScaling) {
    EXPECT_EQ(RunDocumentSheet({[] { TypeInto(kCopies, u"300"); },
                                [] { TypeInto(kScaling, u"10"); }, [] { Tab(1); },
                                [] {
                                    EXPECT_EQ(windows::Topmost().currentTab, 0);
                                    EXPECT_TRUE(Control(kScaling).focused);
                                    EXPECT_EQ(windows::Beeps(), 1);
                                    Click(IDOK);  // refused as well: the sheet stays
                                },
                                [] {
                                    // The property sheet is still on top, so OK did not close it.
                                    EXPECT_EQ(windows::Topmost().kind,
                                              windows::WindowKind::PropertySheet);
                                    // Cancel is not subject to the check that has just stopped OK.
                                    Click(IDCANCEL);
                                }}),
              CPSUI_CANCEL);
}

// A count of 0 normally keeps the page. With continuous print ticked, it is replaced by 1 without
// a beep and the tab change goes through. The typing has to come before the click, because the
// tick disables the copies field.
TEST_F(PaperPageTest, ContinuousPrintDisablesTheCopiesAndMakesABadCountOneSilently) {
    EXPECT_EQ(RunDocumentSheet({[] { TypeInto(kCopies, u"0"); }, [] { Click(kContinuous); },
                                [] {
                                    EXPECT_FALSE(Control(kCopies).enabled);
                                    EXPECT_FALSE(Control(kCopiesSpin).enabled);
                                    Tab(1);
                                },
                                [] {
                                    EXPECT_EQ(windows::Topmost().currentTab, 1);
                                    EXPECT_EQ(windows::Beeps(), 0);
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPublic.dmCopies, 1);
    EXPECT_EQ(out.dmPrivate.continuousPrint, 1);
}

// The click on the continuous print box must have no effect: the box stays clear and the sheet is
// not marked as changed.
TEST_F(PaperPageTest, WithoutPermissionOnlyAboutStaysEnabledAndNothingLightsApply) {
    EXPECT_EQ(
        RunDocumentSheet({[] { Click(kContinuous); },
                          [] {
                              EXPECT_FALSE(windows::Topmost().changed);
                              for (const auto& control : windows::Topmost().controls) {
                                  // The sheet's own buttons and tabs are not part of the page, so
                                  // the rule below does not cover them. Ids of 0 and below, and
                                  // 0xFFFF, which is -1 in 16 bits, are by Windows convention used
                                  // for controls without an id of their own, such as static texts.
                                  if (control.id == IDOK || control.id == IDCANCEL ||
                                      control.id == ID_APPLY_NOW || control.id == ID_SHEET_TABS ||
                                      control.id <= 0 || control.id == 0xFFFF)
                                      continue;
                                  // One comparison covers both directions: About must be enabled
                                  // and each other control that gets here must be disabled.
                                  EXPECT_EQ(control.enabled, control.id == kAbout) << control.id;
                                  if (control.id == kContinuous) {
                                      EXPECT_FALSE(control.checked);
                                  }
                              }
                              Click(IDCANCEL);
                          }},
                         DM_OUT_BUFFER | DM_PROMPT | DM_NOPERMISSION),
        CPSUI_CANCEL);
}

// Apply already settles the result. The Cancel after it closes the sheet but takes nothing back,
// so the run returns CPSUI_OK and `out` holds the applied values.
TEST_F(PaperPageTest, ApplyStoresTheValuesAndTheRecordLeavesWhole) {
    EXPECT_EQ(RunDocumentSheet({ChoosePaper(kW), [] { Click(kLandscape); },
                                [] { TypeInto(kCopies, u"3"); }, [] { TypeInto(kScaling, u"150"); },
                                [] { Click(ID_APPLY_NOW); },
                                [] {
                                    // Once the values are stored nothing is pending, so the
                                    // changed mark must be gone again.
                                    EXPECT_FALSE(windows::Topmost().changed);
                                    Click(IDCANCEL);
                                }}),
              CPSUI_OK);
    EXPECT_EQ(out.dmPrivate.paperCode, 294);
    EXPECT_EQ(out.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmPublic.dmCopies, 3);
    EXPECT_EQ(out.dmPublic.dmScale, 150);
    // The fields that follow from paper and orientation came along.
    EXPECT_EQ(out.dmPrivate.pageWidthDots, 2788);
    // The dots equal the text shown for W, 2788x1892, and are not swapped for landscape.
    EXPECT_EQ(out.dmPrivate.pageHeightDots, 1892);
    EXPECT_TRUE(luma::settings::HasOwnHeader(out.dmPublic));
}

}  // namespace
}  // namespace luma::ui::testing
