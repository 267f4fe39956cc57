// The Colour Adjust page: the Same boxes, the ranges it refuses to be left
// with, Defaults, the preview strips, the permission to change and what it
// stores when the sheet applies.
#include <algorithm>

#include "color_pages_fixture.h"

namespace luma::ui::testing {
namespace {

// Works the controls of the colour page by script and checks what they show, when they are enabled
// and what lands in the record once the sheet is closed with OK. In the default record Adjust is
// off and disables the value controls, so the tests that type values into it click Adjust first.
// Checks inside the steps read the live windows; those after the run read out, the record the
// sheet filled. StripColor renders the top window and samples a preview strip, which lets the last
// test compare colours before and after a change.
class ColorAdjustPageTest : public ColorPagesTest {};

TEST_F(ColorAdjustPageTest, TheThirdPageShowsTheRecordsValues) {
    Record in = Defaults(kScsiPrinter);
    color::ColorAdjust adjust{};
    color::ResetColorAdjust(adjust);
    adjust.adjust = 1;
    adjust.brightnessSame = 0;
    // The reset leaves gammaSame on, so the three gammas are equal; brightness is untied and may
    // hold 12, 0 and -30.
    adjust.gamma[0] = adjust.gamma[1] = adjust.gamma[2] = -2;
    adjust.brightness[0] = 12;
    adjust.brightness[2] = -30;
    color::ToneCurveSet curves{};
    color::ResetToneCurveSet(curves);
    SetColor(in, adjust, curves);
    EXPECT_EQ(RunFrom(in, {ToColor(),
                           [] {
                               auto window = windows::Topmost();
                               EXPECT_EQ(window.tabs, (std::vector<std::u16string>{
                                                          u"Paper", u"Options", u"Color Adjust"}));
                               EXPECT_EQ(window.templateId, 127);
                               EXPECT_TRUE(Control(kAdjust).checked);
                               EXPECT_FALSE(Control(kBrightnessSame).checked);
                               EXPECT_EQ(Text(kGammaR), u"-2");
                               EXPECT_EQ(Control(kGammaSliderR).pos, -2);
                               EXPECT_EQ(Text(kBrightnessR), u"12");
                               EXPECT_EQ(Text(kBrightnessB), u"-30");
                               EXPECT_TRUE(Control(kBrightnessG).enabled);
                               EXPECT_FALSE(Control(kGammaG).enabled);  // Same ties it to red
                               EXPECT_FALSE(window.changed);
                               Click(IDOK);
                           }}),
              CPSUI_OK);
    // OK without an edit must give back the same bytes, so filling the controls may not alter the
    // values.
    EXPECT_TRUE(SameBytes(out.dmPrivate.colorAdjust, in.dmPrivate.colorAdjust, sizeof adjust));
}

TEST_F(ColorAdjustPageTest, TypingIntoTheRedEditOfASameGroupSetsGreenAndBlue) {
    EXPECT_EQ(
        RunDocumentSheet({ToColor(), [] { Click(kAdjust); }, [] { TypeInto(kBrightnessR, u"40"); },
                          [] {
                              EXPECT_EQ(Text(kBrightnessG), u"40");
                              EXPECT_EQ(Text(kBrightnessB), u"40");
                              EXPECT_EQ(Control(kBrightnessSliderG).pos, 40);
                              EXPECT_EQ(Control(kBrightnessSliderB).pos, 40);
                              // Tied green and blue follow red and cannot be set themselves, so
                              // their edits and sliders are disabled.
                              EXPECT_FALSE(Control(kBrightnessG).enabled);
                              EXPECT_FALSE(Control(kBrightnessSliderB).enabled);
                              EXPECT_TRUE(windows::Topmost().changed);
                              Click(IDOK);
                          }}),
        CPSUI_OK);
    const auto adjust = AdjustOf(out);
    EXPECT_EQ(adjust.adjust, 1);
    EXPECT_EQ(adjust.brightness[0], 40);
    EXPECT_EQ(adjust.brightness[1], 40);
    EXPECT_EQ(adjust.brightness[2], 40);
}

TEST_F(ColorAdjustPageTest, CheckingSameCopiesTheRedValueAtOnce) {
    EXPECT_EQ(
        RunDocumentSheet({ToColor(), [] { Click(kAdjust); }, [] { Click(kContrastSame); },
                          [] { TypeInto(kContrastR, u"-20"); }, [] { TypeInto(kContrastG, u"7"); },
                          [] {
                              EXPECT_EQ(Text(kContrastB), u"0");
                              Click(kContrastSame);
                          },
                          [] {
                              EXPECT_EQ(Text(kContrastG), u"-20");
                              EXPECT_EQ(Text(kContrastB), u"-20");
                              Click(IDOK);
                          }}),
        CPSUI_OK);
    const auto adjust = AdjustOf(out);
    EXPECT_EQ(adjust.contrastSame, 1);
    EXPECT_EQ(adjust.contrast[1], -20);
    EXPECT_EQ(adjust.contrast[2], -20);
}

TEST_F(ColorAdjustPageTest, AValueOutOfRangeMovesTheSliderToItsBoundAndKeepsThePageWhenLeft) {
    // Gamma runs from -5 to 5, brightness and contrast from -128 to 128. A typed 9 puts the gamma
    // slider at 5 while the edit still reads 9; the edit changes to 5 when leaving the page is
    // tried.
    const struct {
        int edit, slider;
        const char16_t* typed;
        int sliderPos;
        const char16_t* shownAfter;
    } cases[] = {{kGammaR, kGammaSliderR, u"9", 5, u"5"},
                 {kGammaR, kGammaSliderR, u"-7", -5, u"-5"},
                 {kBrightnessR, color_page::kBrightnessRedSlider, u"300", 128, u"128"},
                 {kContrastR, color_page::kContrastRedSlider, u"-999", -128, u"-128"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.typed));
        // Cleared for each case, so that the count of 1 below belongs to this case alone.
        windows::ResetBeeps();
        EXPECT_EQ(RunDocumentSheet(
                      {ToColor(), [] { Click(kAdjust); }, [&] { TypeInto(c.edit, c.typed); },
                       [&] {
                           EXPECT_EQ(Control(c.slider).pos, c.sliderPos);
                           EXPECT_EQ(Text(c.edit), c.typed);  // not corrected while typing
                           // This asks for the first page; the next step finds the colour page
                           // still current, with the focus in the edit that is out of range.
                           Tab(0);
                       },
                       [&] {
                           auto window = windows::Topmost();
                           EXPECT_EQ(window.currentTab, kColorTab);
                           EXPECT_EQ(windows::Beeps(), 1);
                           EXPECT_EQ(windows::BeepTypes(), std::vector<UINT>{MB_ICONQUESTION});
                           EXPECT_TRUE(Control(c.edit).focused);
                           EXPECT_EQ(Text(c.edit), c.shownAfter);
                           Click(IDCANCEL);
                       }}),
                  CPSUI_CANCEL);
    }
}

TEST_F(ColorAdjustPageTest, LettersGiveZero) {
    // Typing 12 first moves the slider off 0, so the 0 after "ab" is a result of the letters and
    // not the starting value. OK still closes the sheet: letters count as 0, which is in range.
    EXPECT_EQ(RunDocumentSheet({ToColor(), [] { Click(kAdjust); }, [] { Click(kBrightnessSame); },
                                [] { TypeInto(kBrightnessG, u"12"); },
                                [] { TypeInto(kBrightnessG, u"ab"); },
                                [] {
                                    EXPECT_EQ(Control(kBrightnessSliderG).pos, 0);
                                    Click(IDOK);
                                }}),
              CPSUI_OK);
    EXPECT_EQ(AdjustOf(out).brightness[1], 0);
}

TEST_F(ColorAdjustPageTest, DefaultsChecksTheSameBoxesAndLeavesAdjustAndTheCurvesAlone) {
    Record in = Defaults(kScsiPrinter);
    // Value initialisation leaves the three Same flags at 0, so Defaults has to turn them on, and
    // the non-zero values are spread over the groups and channels.
    color::ColorAdjust adjust{};
    adjust.adjust = 1;
    adjust.gamma[0] = 3;
    adjust.gamma[1] = -1;
    adjust.contrast[2] = 90;
    adjust.brightness[1] = -45;
    color::ToneCurveSet curves{};
    color::ResetToneCurveSet(curves);
    curves.adjust = 1;
    curves.eachColor = 1;
    curves.channel = 2;
    // The blue curve gets a point that maps 100 to 160, so a reset of the curves would show up in
    // the final byte comparison.
    curves.curves[color::kBlue].count = 3;
    curves.curves[color::kBlue].inputs[1] = 100;
    curves.curves[color::kBlue].outputs[1] = 160;
    curves.curves[color::kBlue].inputs[2] = 255;
    curves.curves[color::kBlue].outputs[2] = 255;
    SetColor(in, adjust, curves);
    EXPECT_EQ(
        RunFrom(in, {ToColor(), [] { Click(kColorDefaults); },
                     [] {
                         for (int box : {kGammaSame, kBrightnessSame, kContrastSame})
                             EXPECT_TRUE(Control(box).checked) << box;
                         for (int edit : {kGammaR, kGammaG, kGammaB, kBrightnessR, kBrightnessG,
                                          kBrightnessB, kContrastR, kContrastG, kContrastB})
                             EXPECT_EQ(Text(edit), u"0") << edit;
                         EXPECT_TRUE(Control(kAdjust).checked);
                         EXPECT_TRUE(windows::Topmost().changed);
                         Click(IDOK);
                     }}),
        CPSUI_OK);
    // Defaults gives what ResetColorAdjust gives, with one exception: adjust stays 1, as it was in
    // the record.
    color::ColorAdjust expected{};
    color::ResetColorAdjust(expected);
    expected.adjust = 1;
    const auto stored = AdjustOf(out);
    EXPECT_TRUE(SameBytes(&stored, &expected, sizeof expected));
    EXPECT_TRUE(SameBytes(out.dmPrivate.toneCurves, in.dmPrivate.toneCurves, sizeof curves));
}

TEST_F(ColorAdjustPageTest, AdjustOffLeavesOnlyAdjustFineAdjustLoadAndSave) {
    EXPECT_EQ(
        RunDocumentSheet(
            {ToColor(),
             [] {
                 EXPECT_FALSE(Control(kAdjust).checked);
                 for (int id : {kAdjust, kFineAdjust, kLoad, kSave})
                     EXPECT_TRUE(Control(id).enabled) << id;
                 for (int id : {kColorDefaults, kGammaSame, kGammaR, kGammaSliderR,
                                color_page::kGammaRedSpin, color_page::kGammaRedLabel,
                                color_page::kGammaLowLabel, color_page::kGammaGroup, kContrastR,
                                kBrightnessSame})
                     EXPECT_FALSE(Control(id).enabled) << id;
                 Click(kAdjust);
             },
             [] {
                 for (int id : {kColorDefaults, kGammaSame, kGammaR, kGammaSliderR,
                                color_page::kGammaRedSpin, color_page::kGammaRedLabel,
                                color_page::kGammaLowLabel, color_page::kGammaGroup, kContrastR})
                     EXPECT_TRUE(Control(id).enabled) << id;
                 // Green and blue edits need two things to be enabled: Adjust on and Same off. The
                 // default is tied, so green's edit stays disabled while red's is enabled.
                 EXPECT_FALSE(Control(kGammaG).enabled);
                 EXPECT_TRUE(Control(color_page::kGammaGreenLabel).enabled);  // row labels stay
                 Click(IDCANCEL);
             }}),
        CPSUI_CANCEL);
}

TEST_F(ColorAdjustPageTest, WithoutPermissionEverySettingAndButtonIsDisabled) {
    EXPECT_EQ(RunDocumentSheet({ToColor(),
                                [] {
                                    int disabled = 0;
                                    for (const auto& control : windows::Topmost().controls) {
                                        // Ids from 1000 to 1200 are counted as the page's
                                        // controls; this passes over the sheet's own buttons such
                                        // as Cancel, which has to keep working.
                                        if (control.id < 1000 || control.id > 1200) continue;
                                        if (!control.visible) continue;  // the strips' frames
                                        EXPECT_FALSE(control.enabled) << control.id;
                                        disabled += !control.enabled;
                                    }
                                    // The exact count guards against a loop that matched nothing.
                                    // A visible control added to the page within that id range
                                    // changes it.
                                    EXPECT_EQ(disabled, 53);
                                    Click(IDCANCEL);
                                }},
                               DM_OUT_BUFFER | DM_PROMPT | DM_NOPERMISSION),
              CPSUI_CANCEL);
}

// The strips as a person sees them: the colour at a column of a strip.
std::array<std::uint8_t, 3> StripColor(int frame, double across) {
    windows::Picture picture;
    std::string error;
    EXPECT_TRUE(windows::RenderTopmost(picture, &error)) << error;
    // The picture holds the frame; control rectangles are client pixels.
    const auto window = windows::Topmost();
    // The side borders are taken as equal and the bottom one as wide as they are; what is left
    // above is the title area. A picture of 406 by 329 with a client area of 400 by 300 gives
    // border 3 and top 329 - 300 - 3 = 26.
    const int border = (picture.width - window.clientSize.cx) / 2;
    const int top = picture.height - window.clientSize.cy - border;
    const RECT rect = Control(frame).rect;
    const int x = border + rect.left + static_cast<int>((rect.right - rect.left) * across);
    const int y = top + (rect.top + rect.bottom) / 2;
    // Rows follow one another with three bytes a pixel: at width 406, x 10 and y 2 give (812 + 10)
    // * 3 = 2466.
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + x) * 3;
    // All three bytes have to lie inside the buffer; an offset past its end gives black instead of
    // a read outside.
    if (at + 2 >= picture.rgb.size()) return {};
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

TEST_F(ColorAdjustPageTest, ThePreviewStripsFollowTheValues) {
    std::array<std::array<std::uint8_t, 3>, 4> plain{};
    const std::array<int, 4> strips = {kRedStrip, kGreenStrip, kBlueStrip, kGreyStrip};
    EXPECT_EQ(RunDocumentSheet(
                  {ToColor(),
                   [&] {
                       for (std::size_t k = 0; k < 4; ++k) plain[k] = StripColor(strips[k], 0.5);
                       // A plain ramp: half way is about half intensity.
                       EXPECT_NEAR(plain[0][0], 128, 6);
                       EXPECT_EQ(plain[0][1], 0);
                       EXPECT_NEAR(plain[3][1], 128, 6);
                       Click(kAdjust);
                   },
                   [] { TypeInto(kGammaR, u"5"); },
                   [&] {
                       // Gamma +5 on all three channels lightens every strip.
                       for (std::size_t k = 0; k < 4; ++k) {
                           // Gamma is tied, so typing into red set all three. The largest channel
                           // is compared because a coloured strip has its ramp in its own channel;
                           // a half of about 128 has to rise above 168.
                           const auto now = StripColor(strips[k], 0.5);
                           EXPECT_GT(*std::max_element(now.begin(), now.end()),
                                     *std::max_element(plain[k].begin(), plain[k].end()) + 40)
                               << k;
                       }
                       TypeInto(kGammaR, u"0");
                   },
                   [] { Click(kBrightnessSame); }, [] { TypeInto(kBrightnessR, u"-128"); },
                   [&] {
                       // Brightness -128 on red alone: red and grey darken, green and blue stay.
                       EXPECT_LT(StripColor(kRedStrip, 0.5)[0], 10);
                       EXPECT_LT(StripColor(kGreyStrip, 0.5)[0], 10);
                       EXPECT_EQ(StripColor(kGreyStrip, 0.5)[1], plain[3][1]);
                       EXPECT_EQ(StripColor(kGreenStrip, 0.5), plain[1]);
                       EXPECT_EQ(StripColor(kBlueStrip, 0.5), plain[2]);
                       // The red value is still -128 when Adjust goes off, so the exact match with
                       // the first colours shows that the strips then ignore the values in the
                       // edits.
                       Click(kAdjust);
                   },
                   [&] {
                       // Switched off: the plain ramps again.
                       for (std::size_t k = 0; k < 4; ++k)
                           EXPECT_EQ(StripColor(strips[k], 0.5), plain[k]);
                       Click(IDCANCEL);
                   }}),
              CPSUI_CANCEL);
}

}  // namespace
}  // namespace luma::ui::testing
