// A photo through the plug-in and back through the inspector: the sheet the
// printer would print holds the rendered page dot for dot, turned as the
// paper needs, in either command set; the colour settings of a record change
// the dots exactly as the colour engine's tables say.
#include <gtest/gtest.h>

#include <cstring>

#include "color/color_engine.h"
#include "platform/bitmap.h"
#include "platform/resource.h"
#include "render/inspect/job_inspect.h"
#include "tests/support/render_fixture.h"

// Renders synthetic pages to a command stream, decodes the stream into a sheet and compares that
// sheet with one computed here straight from the page. Pages are held in blue, green, red order
// and sheets in red, green, blue, so each comparison swaps the channels. The expected sheet gets
// the same turn as the paper, and for colour settings the page first goes through the colour
// engine directly. Settings reach the renderer only through the private part of the job record,
// which must be filled before the page is rendered.
LUMA_DECLARE_RESOURCES(lumarender);

namespace luma::render::testing {
namespace {

// The page as the printer lays it on the sheet, in red, green, blue.
luma::render::inspect::Sheet ExpectedSheet(const luma::host::Image& page, LONG quarterTurn,
                                           LONG halfTurn) {
    const long W = page.width, H = page.height;
    luma::render::inspect::Sheet sheet;
    sheet.width = quarterTurn ? H : W;
    sheet.height = quarterTurn ? W : H;
    sheet.rgb.resize(std::size_t(W * H * 3));
    for (long py = 0; py < H; ++py)
        for (long px = 0; px < W; ++px) {
            // Without a turn a dot keeps its place. The quarter turn is clockwise: on a page of
            // 1112 x 1592, dot (0, 0) goes to (1591, 0) and dot (1111, 0) to (1591, 1111). The
            // half turn sends (0, 0) to (W - 1, H - 1). If both flags are set, the quarter turn
            // alone counts.
            long sx = px, sy = py;
            if (quarterTurn)
                sx = H - 1 - py, sy = px;
            else if (halfTurn)
                sx = W - 1 - px, sy = H - 1 - py;
            const std::uint8_t* p = page.Pixel(px, py);
            std::uint8_t* q = &sheet.rgb[std::size_t((sy * sheet.width + sx) * 3)];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return sheet;
}

void ExpectSameSheet(const luma::render::inspect::Sheet& actual,
                     const luma::render::inspect::Sheet& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    const auto mismatch = std::mismatch(actual.rgb.begin(), actual.rgb.end(), expected.rgb.begin());
    if (mismatch.first != actual.rgb.end()) {
        // Three bytes make a dot, so the byte index is divided by 3 before it is split into column
        // and row. At a width of 1592, byte 4781 belongs to dot 1593, which is (1, 1).
        const auto at = std::size_t(mismatch.first - actual.rgb.begin()) / 3;
        FAIL() << "first differing dot (" << at % std::size_t(actual.width) << ", "
               << at / std::size_t(actual.width) << ")";
    }
}

luma::render::inspect::Sheet DecodeOnePage(const std::vector<std::uint8_t>& stream) {
    const auto decoded = luma::render::inspect::DecodeJobStream(stream);
    // Fatal assertions work only in functions that return void, so this one records the failure
    // and then returns a default sheet. Callers have to check the width before they index into the
    // dots.
    EXPECT_TRUE(decoded.job) << (decoded.error ? decoded.error->message : "");
    if (!decoded.job || decoded.job->pages.size() != 1 || !decoded.job->pages[0].sheet) return {};
    return *decoded.job->pages[0].sheet;
}

TEST(EndToEnd, EveryPaperAndOrientationInBothCommandSetsComesBackDotForDot) {
    for (const PaperCase& c : AllPaperCases()) {
        SCOPED_TRACE(std::string(c.name) + (c.orientation == 1 ? " portrait" : " landscape"));
        // The page has exactly the paper's resolution, so no scaling blurs the comparison. The
        // last argument differs with paper and orientation.
        const luma::host::Image page =
            SyntheticImage(c.horzRes, c.vertRes, unsigned(c.code * 3 + c.orientation));
        const auto expected = ExpectedSheet(page, c.quarterTurn, c.halfTurnActive);
        std::vector<luma::render::inspect::Sheet> sheets;
        for (int model : {kScsiModel, kBlockModel}) {
            TestPrinter printer(model);
            const DriverDevMode record = JobRecord(printer.Handle(), c.code, c.orientation);
            sheets.push_back(DecodeOnePage(RenderPage(model, record, &page)));
            ExpectSameSheet(sheets.back(), expected);
        }
        // Both entries exist even after a failure, since a fatal assertion in ExpectSameSheet
        // leaves only that function and the loop goes on.
        EXPECT_TRUE(sheets[0].rgb == sheets[1].rgb) << "both command sets print the same sheet";
    }
}

TEST(EndToEnd, MonochromePagesAreGreyAndTurnedLikeColorInBothCommandSets) {
    for (const PaperCase& c : AllPaperCases()) {
        if (!(c.quarterTurn || c.halfTurnActive || c.code == 294)) continue;
        SCOPED_TRACE(std::string(c.name) + (c.orientation == 1 ? " portrait" : " landscape"));
        const luma::host::Image page = SyntheticImage(c.horzRes, c.vertRes, 21);
        luma::host::Image grey = page;
        for (long y = 0; y < page.height; ++y)
            for (long x = 0; x < page.width; ++x) {
                std::uint8_t* p = grey.Pixel(x, y);
                // Integer division cuts the fraction off: blue 10, green 200, red 100 give (11800
                // + 3000 + 110) / 100 = 149. The weights add up to 100, so the result stays within
                // 255. The sum is complete before the first of the three bytes is overwritten.
                p[0] = p[1] = p[2] =
                    static_cast<std::uint8_t>((59 * p[1] + 30 * p[2] + 11 * p[0]) / 100);
            }
        const auto expected = ExpectedSheet(grey, c.quarterTurn, c.halfTurnActive);
        for (int model : {kScsiModel, kBlockModel}) {
            TestPrinter printer(model);
            DriverDevMode record = JobRecord(printer.Handle(), c.code, c.orientation);
            record.dmPrivate.printMethod = 1;  // taken from the record as it stands
            const auto stream = RenderPage(model, record, &page);
            const auto decoded = luma::render::inspect::DecodeJobStream(stream);
            ASSERT_TRUE(decoded.job);
            EXPECT_TRUE(decoded.job->pages[0].bands[0].monochrome);
            ExpectSameSheet(*decoded.job->pages[0].sheet, expected);
        }
    }
}

TEST(EndToEnd, APhotoOfAnotherShapeIsFittedAndCentredOnWhite) {
    TestPrinter printer(kBlockModel);
    const DriverDevMode record = JobRecord(printer.Handle(), 294, 1);
    const luma::host::Image photo =
        SyntheticImage(946, 697, 3);  // half the page's width, wider in proportion
    const auto sheet = DecodeOnePage(RenderPage(kBlockModel, record, &photo));
    ASSERT_EQ(sheet.width, 1892);
    const RECTL placed = luma::host::FitAndCentre(946, 697, 1892, 2788);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.right, 1892);
    EXPECT_EQ(placed.bottom - placed.top, 1394);
    // The width sets the scale: 1892 / 946 = 2, so the photo is 697 * 2 = 1394 dots high. The 1394
    // dots left over are shared equally, and the photo covers rows 697 to 2090.
    EXPECT_EQ(placed.top, (2788 - 1394) / 2);
    auto dot = [&](long x, long y) { return &sheet.rgb[std::size_t((y * 1892 + x) * 3)]; };
    for (long y : {0L, long(placed.top) - 1, long(placed.bottom), 2787L})
        for (long x : {0L, 900L, 1891L})
            EXPECT_EQ(dot(x, y)[0] & dot(x, y)[1] & dot(x, y)[2], 255) << x << "," << y;
    // Doubled in both directions, each photo pixel covers a 2 x 2 block of dots.
    for (long y = placed.top; y < placed.bottom; y += 97)
        for (long x = 0; x < 1892; x += 61) {
            // Steps of 97 and 61 are odd, so the samples fall on both halves of the doubled
            // pixels. Dot (61, 794) comes from photo pixel (30, 48), as (794 - 697) / 2 = 48.
            const std::uint8_t* p = photo.Pixel(x / 2, (y - placed.top) / 2);
            ASSERT_EQ(dot(x, y)[0], p[2]) << x << "," << y;
            ASSERT_EQ(dot(x, y)[1], p[1]);
            ASSERT_EQ(dot(x, y)[2], p[0]);
        }
}

// Gamma, contrast and brightness per channel, a spline on red, one point on blue.
struct ColorSettings {
    luma::color::ColorAdjust adjust;
    luma::color::ToneCurveSet curves;
};

// The channels get different values, so that a mix-up of red, green and blue would change the
// result. The resets come first because only some of the fields are set afterwards.
ColorSettings SomeColorSettings() {
    ColorSettings c;
    luma::color::ColorAdjust& adjust = c.adjust;
    luma::color::ResetColorAdjust(adjust);
    adjust.adjust = 1;
    adjust.gamma[0] = 3, adjust.gamma[1] = -2, adjust.gamma[2] = 0;
    adjust.contrast[0] = -40, adjust.contrast[1] = 64, adjust.contrast[2] = 10;
    adjust.brightness[0] = 12, adjust.brightness[1] = -20, adjust.brightness[2] = 128;
    luma::color::ToneCurveSet& curves = c.curves;
    luma::color::ResetToneCurveSet(curves);
    curves.adjust = 1;
    curves.eachColor = 1;
    auto& red = curves.curves[luma::color::kRed];
    red.count = 4;
    const BYTE in[4] = {0, 64, 192, 255}, out[4] = {0, 96, 160, 255};
    // Inputs and outputs are parallel arrays of which count entries are in use: 64 goes to 96 and
    // 192 to 160, while both ends stay where they are.
    std::memcpy(red.inputs, in, 4);
    std::memcpy(red.outputs, out, 4);
    auto& blue = curves.curves[luma::color::kBlue];
    blue.kind = luma::color::SinglePoint;
    blue.pointInput = 64, blue.pointOutput = 128;
    return c;
}

// The engine's own two stages on the page, one after the other.
luma::host::Image ThroughTheEngine(const luma::host::Image& page, const ColorSettings& c) {
    HMODULE tables = LumaOpenResourceBlob(luma_resources_lumarender, u"lumarender-tables");
    luma::host::Image processed = page;
    auto engine = luma::color::ColorEngine::Create();
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = page.width;
    header.biHeight = page.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    engine->SetColorAdjust(c.adjust, luma::color::GammaTableSource::Rendering(tables));
    // The adjust tables must run before the curves. Each stage maps the bytes the other has left,
    // so the opposite order would give other dots.
    engine->ApplyAdjustTables(&header, processed.bgr.data());
    engine->LoadCurves(c.curves);
    engine->ApplyCurves(&header, processed.bgr.data());
    return processed;
}

// Every paper and orientation, so that each turn and every band and line
// length the planes are cut into pass through the colour stage.
TEST(EndToEnd, ColorSettingsOfTheRecordChangeTheDotsAsTheEngineSays) {
    const ColorSettings settings = SomeColorSettings();
    for (const PaperCase& c : AllPaperCases()) {
        SCOPED_TRACE(std::string(c.name) + (c.orientation == 1 ? " portrait" : " landscape"));
        const luma::host::Image page =
            SyntheticImage(c.horzRes, c.vertRes, unsigned(c.code * 5 + c.orientation));
        const luma::host::Image processed = ThroughTheEngine(page, settings);
        // If the settings changed nothing, the comparisons below would also pass for a renderer
        // that ignores them.
        ASSERT_NE(processed.bgr, page.bgr);
        const auto expected = ExpectedSheet(processed, c.quarterTurn, c.halfTurnActive);
        for (int model : {kScsiModel, kBlockModel}) {
            SCOPED_TRACE(model);
            TestPrinter printer(model);
            DriverDevMode record = JobRecord(printer.Handle(), c.code, c.orientation);
            // The record keeps the settings as raw bytes, so the whole structure is copied in, its
            // adjust flag included.
            std::memcpy(record.dmPrivate.colorAdjust, &settings.adjust, sizeof settings.adjust);
            std::memcpy(record.dmPrivate.toneCurves, &settings.curves, sizeof settings.curves);
            ExpectSameSheet(DecodeOnePage(RenderPage(model, record, &page)), expected);
        }
    }
}

TEST(EndToEnd, BrightnessOnRedOnlyRaisesRedAndLeavesTheOthers) {
    TestPrinter printer(kBlockModel);
    DriverDevMode record = JobRecord(printer.Handle(), 292, 2);
    luma::color::ColorAdjust adjust;
    luma::color::ResetColorAdjust(adjust);
    adjust.adjust = 1;
    adjust.brightness[0] = 128;
    std::memcpy(record.dmPrivate.colorAdjust, &adjust, sizeof adjust);
    const luma::host::Image page = SyntheticImage(1592, 1112, 8);
    const auto sheet = DecodeOnePage(RenderPage(kBlockModel, record, &page));
    ASSERT_EQ(sheet.width, 1592);
    for (long y = 0; y < 1112; y += 7)
        for (long x = 0; x < 1592; x += 5) {
            const std::uint8_t* p = page.Pixel(x, y);
            const std::uint8_t* q = &sheet.rgb[std::size_t((y * 1592 + x) * 3)];
            // The sum is made in int and then limited: red 100 becomes 228, and red 200 becomes
            // 255 instead of wrapping to 72.
            ASSERT_EQ(q[0], std::min(255, p[2] + 128));
            ASSERT_EQ(q[1], p[1]);
            ASSERT_EQ(q[2], p[0]);
        }
}

TEST(EndToEnd, CurvesThroughAllIgnoreTheRedCurve) {
    TestPrinter printer(kScsiModel);
    DriverDevMode record = JobRecord(printer.Handle(), 292, 1);
    luma::color::ToneCurveSet curves;
    luma::color::ResetToneCurveSet(curves);
    curves.adjust = 1;
    // With 0 here the one curve at kAll serves the three channels, and the curve set for red below
    // must have no effect.
    curves.eachColor = 0;
    curves.curves[luma::color::kRed].outputs[1] = 0;  // red would invert: 255 -> 0
    curves.curves[luma::color::kAll].kind = luma::color::SinglePoint;
    curves.curves[luma::color::kAll].pointInput = 64;
    curves.curves[luma::color::kAll].pointOutput = 128;
    std::memcpy(record.dmPrivate.toneCurves, &curves, sizeof curves);
    const luma::host::Image page = SyntheticImage(1112, 1592, 9);
    const auto sheet = DecodeOnePage(RenderPage(kScsiModel, record, &page));
    auto engine = luma::color::ColorEngine::Create();
    engine->LoadCurves(curves);
    const BYTE* all = engine->Curve(luma::color::kAll)->table;
    // Shows that the table is not the identity, so that the checks below can tell a used curve
    // from an unused one.
    EXPECT_EQ(all[64], 128);
    for (long py = 0; py < 1592; py += 11)
        for (long px = 0; px < 1112; px += 13) {
            const std::uint8_t* p = page.Pixel(px, py);
            // This paper needs the quarter turn, so page dot (px, py) lies in sheet row px and
            // column 1591 - py. Page dot (13, 11) is sheet dot (1580, 13), at index 13 * 1592 +
            // 1580 = 22276.
            const std::uint8_t* q = &sheet.rgb[std::size_t(((px)*1592 + (1591 - py)) * 3)];
            ASSERT_EQ(q[0], all[p[2]]);
            ASSERT_EQ(q[1], all[p[1]]);
            ASSERT_EQ(q[2], all[p[0]]);
        }
}

}  // namespace
}  // namespace luma::render::testing
