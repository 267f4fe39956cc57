// The stored colour records as bytes: defaults and the unaligned values of a
// ColorAdjust at an odd offset.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "color/color_adjust.h"
#include "color/tone_curve.h"

namespace luma::color {
namespace {

std::vector<BYTE> DefaultCurveBytes() {
    // kind 1, single point (128, 128), count 2, inputs 0 255 0 0 ..., outputs 0 255 255 ...
    std::vector<BYTE> bytes = {1, 128, 128, 2};
    std::vector<BYTE> inputs(256, 0);
    inputs[1] = 255;
    std::vector<BYTE> outputs(256, 255);
    outputs[0] = 0;
    bytes.insert(bytes.end(), inputs.begin(), inputs.end());
    bytes.insert(bytes.end(), outputs.begin(), outputs.end());
    return bytes;
}

TEST(ToneCurveRecord, ResetWritesTheDefaultBytesOverAnyPreviousContent) {
    ToneCurve curve;
    std::memset(&curve, 0xA5, sizeof curve);
    ResetToneCurve(curve);
    std::vector<BYTE> actual(sizeof curve);
    std::memcpy(actual.data(), &curve, sizeof curve);
    EXPECT_EQ(actual, DefaultCurveBytes());
}

TEST(ToneCurveRecord, DefaultSetIsOffAllColorChannelZeroAndFourDefaultCurves) {
    ToneCurveSet set;
    std::memset(&set, 0x5A, sizeof set);
    ResetToneCurveSet(set);
    std::array<BYTE, 2067> bytes;
    std::memcpy(bytes.data(), &set, sizeof set);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[2], 0);
    const std::vector<BYTE> curve = DefaultCurveBytes();
    for (int k = 0; k < 4; ++k) {
        const std::vector<BYTE> stored(bytes.begin() + 3 + 516 * k,
                                       bytes.begin() + 3 + 516 * (k + 1));
        EXPECT_EQ(stored, curve) << "curve " << k;
    }
}

TEST(ColorAdjustRecord, DefaultIsOffSameBoxesCheckedValuesZero) {
    ColorAdjust adjust;
    std::memset(&adjust, 0x77, sizeof adjust);
    ResetColorAdjust(adjust);
    std::array<BYTE, 22> bytes;
    std::memcpy(bytes.data(), &adjust, sizeof adjust);
    std::array<BYTE, 22> expected{};
    expected[1] = expected[2] = expected[3] = 1;
    EXPECT_EQ(bytes, expected);
}

TEST(ColorAdjustRecord, SignedLittleEndianValuesReadAtAnOddOffset) {
    // The settings record holds the adjustment at an odd offset; the values
    // must read the same there as anywhere.
    std::array<BYTE, 1 + 22> buffer{};
    BYTE* at = buffer.data() + 1;
    at[0] = 1;
    const SHORT values[9] = {-5, 0, 5, -128, 64, 128, -1, 300, -32768};
    for (int n = 0; n < 9; ++n) {
        const auto u = static_cast<std::uint16_t>(values[n]);
        at[4 + 2 * n] = static_cast<BYTE>(u & 0xFF);
        at[5 + 2 * n] = static_cast<BYTE>(u >> 8);
    }
    const auto* adjust = reinterpret_cast<const ColorAdjust*>(at);
    EXPECT_EQ(adjust->adjust, 1);
    for (int c = 0; c < 3; ++c) {
        // Copied out first: a reference to a packed field would be misaligned.
        const SHORT gamma = adjust->gamma[c], contrast = adjust->contrast[c],
                    brightness = adjust->brightness[c];
        EXPECT_EQ(gamma, values[c]);
        EXPECT_EQ(contrast, values[3 + c]);
        EXPECT_EQ(brightness, values[6 + c]);
    }
}

}  // namespace
}  // namespace luma::color
