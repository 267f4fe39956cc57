// Applying the two halves to 24-bit bitmaps: switches, channels, the walk of
// rows and padding, and the one-walk form of both halves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bitmap_support.h"
#include "color/color_engine.h"
#include "curve_test_support.h"
#include "gamma_test_support.h"

namespace luma::color {
namespace {

using testing::Header24;
using testing::Pixels24;
using testing::UiModule;

// Only the two outputs change. The reset curve is a two-point line, so its table becomes 255 − i,
// for example 155 at input 100.
ToneCurve Inverting() {
    ToneCurve curve;
    ResetToneCurve(curve);
    curve.outputs[0] = 255;
    curve.outputs[1] = 0;
    return curve;
}

// The kind selects a power curve through the one point, and the point list then has no effect.
// Power(64, 128) takes 64 to 128 and 16 to 64.
ToneCurve Power(int input, int output) {
    ToneCurve curve;
    ResetToneCurve(curve);
    curve.kind = SinglePoint;
    curve.pointInput = static_cast<BYTE>(input);
    curve.pointOutput = static_cast<BYTE>(output);
    return curve;
}

// All four curves differ, so a channel sent through another channel's table, or through the All
// curve when eachColor is on, gives other bytes. With adjust at 0 the curves are still loaded but
// must not act.
ToneCurveSet CurveSet(BYTE adjust, BYTE eachColor) {
    ToneCurveSet set;
    ResetToneCurveSet(set);
    set.adjust = adjust;
    set.eachColor = eachColor;
    set.curves[kRed] = Inverting();
    set.curves[kGreen] = Power(64, 128);
    set.curves[kBlue] = Power(200, 40);
    set.curves[kAll] = Power(128, 30);
    return set;
}

// Each channel is moved by different controls, so swapped tables show up: 100 becomes 75 + 5 = 80
// in green and 140 in blue. The values stay set when the switch is off, which lets a test show
// that the switch alone decides.
ColorAdjust Adjust(BYTE on) {
    ColorAdjust adjust;
    ResetColorAdjust(adjust);
    adjust.adjust = on;
    adjust.gamma[kRed] = 3;
    adjust.contrast[kGreen] = -64;
    adjust.brightness[kBlue] = 40;
    adjust.brightness[kGreen] = 5;
    return adjust;
}

// Every pixel byte through its channel's table, padding untouched.
std::vector<BYTE> Expected(const std::vector<BYTE>& in, std::size_t width, std::size_t height,
                           const BYTE* blue, const BYTE* green, const BYTE* red) {
    // Starting from a full copy is what carries the padding bytes over unchanged.
    std::vector<BYTE> out = in;
    const std::size_t stride = RowStride24(width);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t p = 0; p < width; ++p) {
            // Pixels lie in blue, green, red order and rows start a full stride apart. At width 13
            // the 39 pixel bytes are followed by one padding byte, so row r begins at byte 40·r.
            BYTE* px = out.data() + r * stride + p * 3;
            px[0] = blue[px[0]];
            px[1] = green[px[1]];
            px[2] = red[px[2]];
        }
    }
    return out;
}

// Every test gets a new engine, so no switch or curve carries over from another test. The fatal
// check in SetUp keeps a test body from running with a null engine.
class ApplyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine = ColorEngine::Create();
        ASSERT_TRUE(engine);
    }
    std::unique_ptr<ColorEngine> engine;
};

TEST_F(ApplyTest, CurvesSwitchedOffLeaveTheBitmapUnchanged) {
    // eachColor is on and the curves are not identities, so only the adjust switch at 0 holds them
    // back.
    engine->LoadCurves(CurveSet(0, 1));
    const BITMAPINFOHEADER h = Header24(13, 5);
    std::vector<BYTE> pixels = Pixels24(13, 5, 1);
    const std::vector<BYTE> before = pixels;
    engine->ApplyCurves(&h, pixels.data());
    EXPECT_EQ(pixels, before);
}

TEST_F(ApplyTest, EachColorSendsEveryChannelThroughItsOwnCurve) {
    engine->LoadCurves(CurveSet(1, 1));
    const BITMAPINFOHEADER h = Header24(13, 5);
    std::vector<BYTE> pixels = Pixels24(13, 5, 2);
    const auto& c = engine->Curves().curves;
    // The expected bytes are worked out before the call, because ApplyCurves overwrites the pixels
    // in place.
    const std::vector<BYTE> expected =
        Expected(pixels, 13, 5, c[kBlue].table, c[kGreen].table, c[kRed].table);
    engine->ApplyCurves(&h, pixels.data());
    EXPECT_EQ(pixels, expected);
    EXPECT_EQ(c[kRed].table[0], 255);  // the red curve really is the inverting one
}

TEST_F(ApplyTest, WithoutEachColorOnlyTheAllCurveActs) {
    const BITMAPINFOHEADER h = Header24(9, 4);
    std::vector<BYTE> pixels = Pixels24(9, 4, 3);
    // The second run needs the same starting bytes, and the first run overwrites its own.
    std::vector<BYTE> other = pixels;
    engine->LoadCurves(CurveSet(1, 0));
    const BYTE* all = engine->Curves().curves[kAll].table;
    const std::vector<BYTE> expected = Expected(pixels, 9, 4, all, all, all);
    engine->ApplyCurves(&h, pixels.data());
    EXPECT_EQ(pixels, expected);

    // Changing the Red, Green and Blue curves changes nothing.
    ToneCurveSet set = CurveSet(1, 0);
    set.curves[kRed] = Power(10, 250);
    set.curves[kGreen] = Inverting();
    set.curves[kBlue] = Inverting();
    // The expected bytes were computed from the first load, so they do not follow the tables
    // replaced here.
    engine->LoadCurves(set);
    engine->ApplyCurves(&h, other.data());
    EXPECT_EQ(other, expected);
}

TEST_F(ApplyTest, AdjustmentSwitchedOffLeavesTheBitmapUnchangedWhateverTheValues) {
    engine->SetColorAdjust(Adjust(0), GammaTableSource::UserInterface(UiModule()));
    const BITMAPINFOHEADER h = Header24(7, 3);
    std::vector<BYTE> pixels = Pixels24(7, 3, 4);
    const std::vector<BYTE> before = pixels;
    engine->ApplyAdjustTables(&h, pixels.data());
    EXPECT_EQ(pixels, before);
}

TEST_F(ApplyTest, AdjustmentTablesActPerChannel) {
    engine->SetColorAdjust(Adjust(1), GammaTableSource::UserInterface(UiModule()));
    const BITMAPINFOHEADER h = Header24(7, 3);
    std::vector<BYTE> pixels = Pixels24(7, 3, 5);
    const AdjustTables& t = engine->Tables();
    const std::vector<BYTE> expected = Expected(pixels, 7, 3, t.blue, t.green, t.red);
    engine->ApplyAdjustTables(&h, pixels.data());
    EXPECT_EQ(pixels, expected);
}

TEST_F(ApplyTest, AnyNonZeroSwitchCountsAsOn) {
    // The switches are 2 and 9 rather than 1, so an engine that compared them with 1 would treat
    // both halves as off.
    engine->SetColorAdjust(Adjust(2), GammaTableSource::UserInterface(UiModule()));
    engine->LoadCurves(CurveSet(9, 1));
    const BITMAPINFOHEADER h = Header24(3, 1);
    std::vector<BYTE> a = Pixels24(3, 1, 6);
    const std::vector<BYTE> before = a;
    engine->ApplyAdjustTables(&h, a.data());
    EXPECT_NE(a, before);
    // The curves start again from the original bytes, so a change seen here cannot come from the
    // adjustment.
    std::vector<BYTE> b = before;
    engine->ApplyCurves(&h, b.data());
    EXPECT_NE(b, before);
}

TEST_F(ApplyTest, OnePixelWideRowsAreFourBytesAndTheFourthStays) {
    engine->LoadCurves(CurveSet(1, 0));
    const BITMAPINFOHEADER h = Header24(1, 6);
    std::vector<BYTE> pixels = Pixels24(1, 6, 7);
    // Three pixel bytes round up to a stride of 4, and 6·4 = 24. This pins the stride with a plain
    // number, whereas Expected takes it from RowStride24.
    ASSERT_EQ(pixels.size(), 24u);
    const BYTE* all = engine->Curves().curves[kAll].table;
    const std::vector<BYTE> before = pixels;
    engine->ApplyCurves(&h, pixels.data());
    for (int r = 0; r < 6; ++r) {
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(pixels[r * 4 + b], all[before[r * 4 + b]]);
        }
        // A walk that ran on from pixel to pixel without skipping the padding would send this byte
        // through the table too.
        EXPECT_EQ(pixels[r * 4 + 3], 0xA7) << "row " << r;
    }
}

TEST_F(ApplyTest, RowsWalkedWithTheirStrideForEveryWidth) {
    // Widths around the eight-pixel blocks and every padding length.
    engine->SetColorAdjust(Adjust(1), GammaTableSource::UserInterface(UiModule()));
    const AdjustTables& t = engine->Tables();
    // A row ends with width mod 4 padding bytes: widths 1, 2, 3 and 4 give 3 + 1, 6 + 2, 9 + 3 and
    // 12 + 0. At 35 a row holds four blocks of eight and three pixels over. The width is also the
    // seed, so each row length gets its own pixels.
    for (LONG width = 1; width <= 35; ++width) {
        const BITMAPINFOHEADER h = Header24(width, 3);
        std::vector<BYTE> pixels =
            Pixels24(static_cast<std::size_t>(width), 3, static_cast<std::uint32_t>(width));
        const std::vector<BYTE> expected =
            Expected(pixels, static_cast<std::size_t>(width), 3, t.blue, t.green, t.red);
        engine->ApplyAdjustTables(&h, pixels.data());
        ASSERT_EQ(pixels, expected) << "width " << width;
    }
}

TEST_F(ApplyTest, PixelsBehindTheHeaderWhenNoPointerIsGiven) {
    engine->LoadCurves(CurveSet(1, 1));
    const BITMAPINFOHEADER h = Header24(5, 2);
    const std::vector<BYTE> pixels = Pixels24(5, 2, 8);
    std::vector<BYTE> block(sizeof h + pixels.size());
    std::memcpy(block.data(), &h, sizeof h);
    std::memcpy(block.data() + sizeof h, pixels.data(), pixels.size());
    const auto& c = engine->Curves().curves;
    const std::vector<BYTE> expected =
        Expected(pixels, 5, 2, c[kBlue].table, c[kGreen].table, c[kRed].table);
    // With a null pixel pointer the walk starts biSize bytes after the start of the header, here
    // at byte 40. The header is passed as const, yet the bytes behind it are written, so the block
    // must be writable memory.
    engine->ApplyCurves(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), nullptr);
    EXPECT_EQ(0, std::memcmp(block.data(), &h, sizeof h));
    EXPECT_EQ(std::vector<BYTE>(block.begin() + sizeof h, block.end()), expected);
}

TEST_F(ApplyTest, PixelsBehindALargerHeaderFollowItsSize) {
    engine->LoadCurves(CurveSet(1, 0));
    BITMAPINFOHEADER h = Header24(2, 2);
    // The size must be set before the header is copied into the block, where the engine reads it.
    // It covers the 40-byte header and 12 bytes more. A walk that began at byte 40 would change
    // the 0x11 filler and miss the last pixels.
    h.biSize = 52;  // a header with colour masks behind it
    const std::vector<BYTE> pixels = Pixels24(2, 2, 9);
    std::vector<BYTE> block(52 + pixels.size(), 0x11);
    std::memcpy(block.data(), &h, sizeof h);
    std::memcpy(block.data() + 52, pixels.data(), pixels.size());
    const BYTE* all = engine->Curves().curves[kAll].table;
    const std::vector<BYTE> expected = Expected(pixels, 2, 2, all, all, all);
    engine->ApplyCurves(reinterpret_cast<const BITMAPINFOHEADER*>(block.data()), nullptr);
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 40, block.begin() + 52),
              std::vector<BYTE>(12, 0x11));
    EXPECT_EQ(std::vector<BYTE>(block.begin() + 52, block.end()), expected);
}

struct Unwalkable {
    const char* name;
    LONG width;
    LONG height;
    WORD bitCount;
    DWORD compression;
};

class UnwalkableBitmaps : public ::testing::TestWithParam<Unwalkable> {};

TEST_P(UnwalkableBitmaps, AreLeftAlone) {
    auto engine = ColorEngine::Create();
    engine->LoadCurves(CurveSet(1, 1));
    engine->SetColorAdjust(Adjust(1), GammaTableSource::UserInterface(UiModule()));
    BITMAPINFOHEADER h = Header24(GetParam().width, GetParam().height);
    h.biBitCount = GetParam().bitCount;
    h.biCompression = GetParam().compression;
    // The buffer is larger than the headers here could describe, at most 4·4·4 = 64 bytes. The
    // tables do change the fill value 0x3C, for example blue 60 to 100 in the adjustment, so a
    // walk shows up.
    std::vector<BYTE> pixels(256, 0x3C);
    const std::vector<BYTE> before = pixels;
    engine->ApplyCurves(&h, pixels.data());
    engine->ApplyAdjustTables(&h, pixels.data());
    engine->ApplyAdjustAndCurves(&h, pixels.data());
    EXPECT_EQ(pixels, before);
}

// Each row breaks one condition and keeps the others good, so every check has to act by itself. A
// negative height is left alone like the rest, not walked from the top down.
INSTANTIATE_TEST_SUITE_P(Headers, UnwalkableBitmaps,
                         ::testing::Values(Unwalkable{"ZeroHeight", 4, 0, 24, BI_RGB},
                                           Unwalkable{"NegativeHeight", 4, -3, 24, BI_RGB},
                                           Unwalkable{"ZeroWidth", 0, 4, 24, BI_RGB},
                                           Unwalkable{"NegativeWidth", -4, 4, 24, BI_RGB},
                                           Unwalkable{"EightBit", 4, 4, 8, BI_RGB},
                                           Unwalkable{"ThirtyTwoBit", 4, 4, 32, BI_RGB},
                                           Unwalkable{"Compressed", 4, 4, 24, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class OneWalk : public ::testing::TestWithParam<std::tuple<int, int, int>> {};

TEST_P(OneWalk, GivesTheBytesOfTheTwoWalks) {
    const auto [adjustOn, curvesOn, eachColor] = GetParam();
    auto engine = ColorEngine::Create();
    engine->SetColorAdjust(Adjust(static_cast<BYTE>(adjustOn)),
                           GammaTableSource::UserInterface(UiModule()));
    engine->LoadCurves(CurveSet(static_cast<BYTE>(curvesOn), static_cast<BYTE>(eachColor)));
    // The widths 7, 8 and 9 surround one block of eight, 31 leaves seven pixels after three
    // blocks, and 640 is a long row of 80 full blocks.
    for (const LONG width : {1, 7, 8, 9, 31, 640}) {
        const BITMAPINFOHEADER h = Header24(width, 5);
        std::vector<BYTE> twice =
            Pixels24(static_cast<std::size_t>(width), 5, static_cast<std::uint32_t>(width * 3));
        std::vector<BYTE> once = twice;
        // The order matters: the one-walk form must adjust first and apply the curve second. With
        // brightness +100 and an inverting curve, 100 becomes 200 and then 55; the other way round
        // it becomes 155 and then 255.
        engine->ApplyAdjustTables(&h, twice.data());
        engine->ApplyCurves(&h, twice.data());
        engine->ApplyAdjustAndCurves(&h, once.data());
        ASSERT_EQ(once, twice) << "width " << width;
    }
}

// All eight switch settings run, including both halves off, where the two results must equal the
// input, and eachColor on while the curves are off.
INSTANTIATE_TEST_SUITE_P(Switches, OneWalk,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(0, 1),
                                            ::testing::Values(0, 1)));

}  // namespace
}  // namespace luma::color

namespace luma::color {
namespace {

TEST(CombinedTables, AreTheAdjustmentThenTheCurvePerChannel) {
    auto engine = ColorEngine::Create();
    ColorAdjust adjust;
    ResetColorAdjust(adjust);
    adjust.adjust = 1;
    adjust.brightness[kRed] = 100;
    adjust.contrast[kBlue] = -128;
    engine->SetColorAdjust(adjust, GammaTableSource::None());
    ToneCurveSet set;
    ResetToneCurveSet(set);
    set.adjust = 1;
    set.eachColor = 1;
    set.curves[kRed].outputs[0] = 255;
    set.curves[kRed].outputs[1] = 0;
    engine->LoadCurves(set);
    BYTE blue[256], green[256], red[256];
    // The buffers are passed in blue, green, red order, the order of the bytes in a pixel. The
    // result is true here with both halves on, and false in the next test with both off.
    EXPECT_TRUE(engine->CombinedTables(blue, green, red));
    for (int v = 0; v < 256; ++v) {
        // The sum saturates before the curve sees it: v = 200 gives 255 and then 0, and v = 100
        // gives 200 and then 55.
        EXPECT_EQ(red[v], 255 - std::min(255, v + 100));
        EXPECT_EQ(green[v], v);
        // Contrast −128 halves the value and truncates, which in integers is v − (v + 1) / 2: v =
        // 5 gives 5 − 3 = 2.
        EXPECT_EQ(blue[v], v - (v + 1) / 2);
    }
}

TEST(CombinedTables, AreTheIdentityWhenBothSwitchesAreOff) {
    auto engine = ColorEngine::Create();
    ColorAdjust adjust;
    ResetColorAdjust(adjust);
    // Brightness 50 here and the line output 10 below would change pixels if their halves were on;
    // the resets leave both switches off.
    adjust.brightness[kGreen] = 50;
    engine->SetColorAdjust(adjust, GammaTableSource::None());
    ToneCurveSet set;
    ResetToneCurveSet(set);
    set.curves[kAll].outputs[1] = 10;
    engine->LoadCurves(set);
    BYTE blue[256], green[256], red[256];
    // The three tables must be filled even though the result is false, so a caller that ignores
    // the result still gets a usable identity.
    EXPECT_FALSE(engine->CombinedTables(blue, green, red));
    for (int v = 0; v < 256; ++v) {
        ASSERT_EQ(blue[v], v);
        ASSERT_EQ(green[v], v);
        ASSERT_EQ(red[v], v);
    }
}

}  // namespace
}  // namespace luma::color
