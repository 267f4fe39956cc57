/*
 * Checks the conversion between a colour setting with its tone curves and the 2097-byte file
 * image, with no dialogs or disk involved. Most of the tests fill the two records with
 * recognisable values, encode them, and then look at the bytes or decode them again. Decoding must
 * either fill both records or refuse and leave both as they were. The byte offsets are written out
 * as numbers, so a layout changed in the same way in encoder and decoder still fails.
 */
#include "ui/color_adjust_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace luma::ui {
namespace {

using color::ColorAdjust;
using color::ToneCurveSet;

// Every field set to a distinct value, so that a swapped field shows.
void FillDistinct(ColorAdjust& adjust, ToneCurveSet& set) {
    // Cleared first, so that byte comparisons of the whole structure do not depend on what the
    // caller's variable held.
    adjust = ColorAdjust{};
    adjust.adjust = 1;
    adjust.gammaSame = 0;
    adjust.contrastSame = 1;
    adjust.brightnessSame = 0;
    const SHORT gamma[3] = {-5, 3, 4};
    const SHORT contrast[3] = {-128, 7, 128};
    const SHORT brightness[3] = {-1, 300, -300};
    for (int i = 0; i < 3; ++i) {
        adjust.gamma[i] = gamma[i];
        adjust.contrast[i] = contrast[i];
        adjust.brightness[i] = brightness[i];
    }
    // The reset gives the slots not set below known values, which matters because whole curves are
    // compared.
    color::ResetToneCurveSet(set);
    set.adjust = 1;
    set.eachColor = 1;
    set.channel = 2;
    for (int c = 0; c < color::kCurveCount; ++c) {
        // Values depend on the curve index, so two exchanged curves show up: curve 2 gets kind 0,
        // single point 12 to 22 and second point 102 to 52.
        set.curves[c].kind = static_cast<BYTE>(c % 2);
        set.curves[c].pointInput = static_cast<BYTE>(10 + c);
        set.curves[c].pointOutput = static_cast<BYTE>(20 + c);
        set.curves[c].count = 3;
        set.curves[c].inputs[1] = static_cast<BYTE>(100 + c);
        set.curves[c].outputs[1] = static_cast<BYTE>(50 + c);
        set.curves[c].inputs[255] = static_cast<BYTE>(c);  // slots beyond count travel too
    }
}

TEST(ColorAdjustFile, LaysOutEachFieldAtItsOffset) {
    ColorAdjust adjust;
    ToneCurveSet set;
    FillDistinct(adjust, set);
    const ColorAdjustFileImage file = EncodeColorAdjustFile(adjust, set);

    const BYTE signature[8] = {0x4C, 0x4D, 0x7F, 0x1A, 0x44, 0x58, 0x30, 0x30};
    // Compared with literal bytes, so a changed signature in the encoder is caught even though a
    // round trip would still succeed.
    EXPECT_EQ(0, std::memcmp(file.data(), signature, 8));
    EXPECT_EQ(file[8], 1);      // adjust
    EXPECT_EQ(file[9], 0);      // gammaSame
    EXPECT_EQ(file[10], 0xFB);  // gamma red -5, little-endian
    EXPECT_EQ(file[11], 0xFF);
    EXPECT_EQ(file[12], 3);     // gamma green
    // The high byte of -5, which is 0xFFFB in 16 bits. It shows that the sign is carried into the
    // second byte.
    EXPECT_EQ(file[16], 0);     // brightnessSame
    EXPECT_EQ(file[17], 0xFF);  // brightness red -1
    EXPECT_EQ(file[19], 0x2C);  // brightness green 300 = 0x012C
    EXPECT_EQ(file[20], 0x01);
    EXPECT_EQ(file[23], 1);     // contrastSame
    EXPECT_EQ(file[24], 0x80);  // contrast red -128 = 0xFF80
    // Brightness comes before contrast in the file: flag at 16 with values from 17, then flag at
    // 23 with values from 24.
    EXPECT_EQ(file[25], 0xFF);
    EXPECT_EQ(file[28], 0x80);  // contrast blue 128
    EXPECT_EQ(file[29], 0x00);
    EXPECT_EQ(file[30], 1);  // curve switch
    EXPECT_EQ(file[31], 1);  // eachColor
    EXPECT_EQ(file[32], 2);  // channel
    // All first, then Red, Green, Blue, each the 516-byte curve as stored.
    const int order[4] = {color::kAll, color::kRed, color::kGreen, color::kBlue};
    // Each start is the one before plus 516: 33, 549, 1065, 1581. The last curve ends at 1581 +
    // 516 = 2097, the size of the file.
    const std::size_t starts[4] = {33, 549, 1065, 1581};
    for (int slot = 0; slot < 4; ++slot) {
        EXPECT_EQ(0, std::memcmp(file.data() + starts[slot], &set.curves[order[slot]], 516))
            << "curve slot " << slot;
    }
}

TEST(ColorAdjustFile, RoundTripsValuesFlagsAndCurves) {
    ColorAdjust adjust;
    ToneCurveSet set;
    FillDistinct(adjust, set);
    const ColorAdjustFileImage file = EncodeColorAdjustFile(adjust, set);

    // Both targets start zeroed, so the distinct values found afterwards must come from the file.
    ColorAdjust readAdjust{};
    ToneCurveSet readSet{};
    ASSERT_TRUE(DecodeColorAdjustFile(file, readAdjust, readSet));
    EXPECT_EQ(0, std::memcmp(&readAdjust, &adjust, sizeof adjust));
    EXPECT_EQ(0, std::memcmp(&readSet, &set, sizeof set));
}

TEST(ColorAdjustFile, DefaultSettingCarriesTheCurvesFillerValues) {
    ColorAdjust adjust;
    ToneCurveSet set;
    color::ResetColorAdjust(adjust);
    color::ResetToneCurveSet(set);
    const ColorAdjustFileImage file = EncodeColorAdjustFile(adjust, set);
    for (std::size_t start : {33u, 549u, 1065u, 1581u}) {
        const BYTE* curve = file.data() + start;
        // Within a curve, the count is at 3, the 256 inputs start at 4 and the 256 outputs at 260,
        // which adds up to 516.
        EXPECT_EQ(curve[3], 2) << "two points";
        EXPECT_EQ(curve[4 + 1], 255);    // second input
        EXPECT_EQ(curve[4 + 2], 0);      // unused inputs 0
        EXPECT_EQ(curve[260 + 0], 0);    // first output
        EXPECT_EQ(curve[260 + 2], 255);  // unused outputs 255
        EXPECT_EQ(curve[260 + 255], 255);
    }
}

TEST(ColorAdjustFile, RefusesShortOrUnsignedContentsAndLeavesTheRecordsAlone) {
    ColorAdjust adjust;
    ToneCurveSet set;
    FillDistinct(adjust, set);
    const ColorAdjustFileImage good = EncodeColorAdjustFile(adjust, set);

    struct Case {
        const char* name;
        std::vector<BYTE> contents;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // One byte short is the nearest length that must still be refused.
    cases.push_back({"2096 bytes", std::vector<BYTE>(good.begin(), good.end() - 1)});
    for (int at = 0; at < 8; ++at) {
        std::vector<BYTE> bent(good.begin(), good.end());
        // One flipped bit in each of the eight positions in turn, so a check that skips a
        // signature byte would let a case through.
        bent[at] ^= 0x01;
        cases.push_back({"signature byte", bent});
    }
    for (const Case& c : cases) {
        ColorAdjust untouchedAdjust;
        ToneCurveSet untouchedSet;
        color::ResetColorAdjust(untouchedAdjust);
        color::ResetToneCurveSet(untouchedSet);
        // The targets hold the defaults, which differ from the file's contents, so a decoder that
        // writes before it has finished checking is caught.
        ColorAdjust readAdjust = untouchedAdjust;
        ToneCurveSet readSet = untouchedSet;
        EXPECT_FALSE(DecodeColorAdjustFile(c.contents, readAdjust, readSet)) << c.name;
        EXPECT_EQ(0, std::memcmp(&readAdjust, &untouchedAdjust, sizeof readAdjust)) << c.name;
        EXPECT_EQ(0, std::memcmp(&readSet, &untouchedSet, sizeof readSet)) << c.name;
    }
}

TEST(ColorAdjustFile, ReadsOnlyTheFirst2097BytesOfALongerFile) {
    ColorAdjust adjust;
    ToneCurveSet set;
    FillDistinct(adjust, set);
    const ColorAdjustFileImage good = EncodeColorAdjustFile(adjust, set);
    std::vector<BYTE> longer(good.begin(), good.end());
    // Bytes 2097 to 2999 become 0xEE, and decoding must succeed as if they were not there.
    longer.resize(3000, 0xEE);

    ColorAdjust readAdjust{};
    ToneCurveSet readSet{};
    ASSERT_TRUE(DecodeColorAdjustFile(longer, readAdjust, readSet));
    EXPECT_EQ(0, std::memcmp(&readSet, &set, sizeof set));
}

}  // namespace
}  // namespace luma::ui
