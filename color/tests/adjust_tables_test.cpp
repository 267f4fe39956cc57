// The adjustment tables: gamma row, then contrast and brightness per channel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color/color_engine.h"
#include "gamma_test_support.h"

namespace luma::color {
namespace {

using testing::UiModule;

// Input 128 is where a doubling gain first saturates: 2·128 = 256 is stored as 255, while 127
// would still give 254. The expected lists in these tests follow this order.
constexpr int kInputs[7] = {0, 1, 16, 64, 128, 192, 255};

// Every channel gets the same three values, so one expected list serves red, green and blue. The
// reset fills the fields not set here, such as the Same boxes. The casts keep a value only between
// −32768 and 32767, and the extreme tests pass exactly those ends.
ColorAdjust Uniform(int gamma, int contrast, int brightness) {
    ColorAdjust adjust;
    ResetColorAdjust(adjust);
    adjust.adjust = 1;
    for (int c = 0; c < 3; ++c) {
        adjust.gamma[c] = static_cast<SHORT>(gamma);
        adjust.contrast[c] = static_cast<SHORT>(contrast);
        adjust.brightness[c] = static_cast<SHORT>(brightness);
    }
    return adjust;
}

struct AdjustRow {
    const char* name;
    int gamma;
    int contrast;
    int brightness;
    // Entry n belongs to kInputs[n]. The test reads indexes 0 to 6, so a row needs seven entries.
    std::vector<int> entries;  // for kInputs
};

class AdjustRows : public ::testing::TestWithParam<AdjustRow> {};

TEST_P(AdjustRows, GiveTheTabulatedEntriesOnEveryChannel) {
    auto engine = ColorEngine::Create();
    ASSERT_TRUE(engine);
    const AdjustRow& row = GetParam();
    engine->SetColorAdjust(Uniform(row.gamma, row.contrast, row.brightness),
                           GammaTableSource::UserInterface(UiModule()));
    const AdjustTables& t = engine->Tables();
    for (int n = 0; n < 7; ++n) {
        const int i = kInputs[n];
        EXPECT_EQ(t.red[i], row.entries[n]) << "red " << i;
        EXPECT_EQ(t.green[i], row.entries[n]) << "green " << i;
        EXPECT_EQ(t.blue[i], row.entries[n]) << "blue " << i;
    }
}

// An entry is g + g·k + brightness, where g is the gamma row's output, truncated once after the
// sum and held to 0..255. Positive contrast gives k = contrast/128, negative contrast k =
// contrast/256: −128 takes 255 to 127.5, stored as 127, and brightness 128 on top gives 255.5,
// stored as 255. In the last row g = 33 for input 16 gives 33 + 8.25 − 16 = 25.25, hence 25.
INSTANTIATE_TEST_SUITE_P(
    Worked, AdjustRows,
    ::testing::Values(
        AdjustRow{"Neutral", 0, 0, 0, {0, 1, 16, 64, 128, 192, 255}},
        AdjustRow{"ContrastPlus128", 0, 128, 0, {0, 2, 32, 128, 255, 255, 255}},
        AdjustRow{"ContrastMinus128", 0, -128, 0, {0, 0, 8, 32, 64, 96, 127}},
        AdjustRow{"ContrastPlus64", 0, 64, 0, {0, 1, 24, 96, 192, 255, 255}},
        AdjustRow{"ContrastMinus64", 0, -64, 0, {0, 0, 12, 48, 96, 144, 191}},
        AdjustRow{"BrightnessPlus128", 0, 0, 128, {128, 129, 144, 192, 255, 255, 255}},
        AdjustRow{"BrightnessMinus128", 0, 0, -128, {0, 0, 0, 0, 0, 64, 127}},
        AdjustRow{
            "ContrastMinus128BrightnessPlus128", 0, -128, 128, {128, 128, 136, 160, 192, 224, 255}},
        AdjustRow{"GammaMinus3", -3, 0, 0, {0, 0, 2, 21, 74, 153, 254}},
        AdjustRow{
            "GammaPlus2Contrast32BrightnessMinus16", 2, 32, -16, {0, 0, 25, 97, 174, 241, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdjustTables, NeutralValuesGiveTheIdentityEverywhere) {
    auto engine = ColorEngine::Create();
    engine->SetColorAdjust(Uniform(0, 0, 0), GammaTableSource::UserInterface(UiModule()));
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(engine->Tables().red[i], i);
        ASSERT_EQ(engine->Tables().green[i], i);
        ASSERT_EQ(engine->Tables().blue[i], i);
    }
}

TEST(AdjustTables, GammaStepsOutsideTheRangeUseStepZero) {
    auto engine = ColorEngine::Create();
    const GammaTableSource gamma = GammaTableSource::UserInterface(UiModule());
    engine->SetColorAdjust(Uniform(0, 40, -10), gamma);
    // This has to be a copy, because the next SetColorAdjust overwrites the engine's own tables.
    const AdjustTables reference = engine->Tables();
    // The nearest steps tried outside the range are 6 and −6; −5 still acts, as the last test
    // shows. Contrast 40 and brightness −10 stay in force, so a bad step must not switch them off.
    for (const int step : {6, -6, 100, -32768, 32767}) {
        engine->SetColorAdjust(Uniform(step, 40, -10), gamma);
        EXPECT_EQ(0, std::memcmp(engine->Tables().red, reference.red, 256)) << "step " << step;
        EXPECT_EQ(0, std::memcmp(engine->Tables().blue, reference.blue, 256)) << "step " << step;
    }
}

TEST(AdjustTables, EachChannelUsesItsOwnValuesWhateverTheSameBoxes) {
    ColorAdjust adjust = Uniform(0, 0, 0);
    // The Same boxes are set although the channels differ, so copying one channel's value to the
    // others would break the lists below. Each list equals a tabulated row: red contrast 128,
    // green gamma −3, blue brightness 128.
    adjust.gammaSame = adjust.contrastSame = adjust.brightnessSame = 1;
    adjust.gamma[kGreen] = -3;
    adjust.brightness[kBlue] = 128;
    adjust.contrast[kRed] = 128;
    auto engine = ColorEngine::Create();
    engine->SetColorAdjust(adjust, GammaTableSource::UserInterface(UiModule()));
    const AdjustTables& t = engine->Tables();
    const int red[7] = {0, 2, 32, 128, 255, 255, 255};
    const int green[7] = {0, 0, 2, 21, 74, 153, 254};
    const int blue[7] = {128, 129, 144, 192, 255, 255, 255};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(t.red[kInputs[n]], red[n]);
        EXPECT_EQ(t.green[kInputs[n]], green[n]);
        EXPECT_EQ(t.blue[kInputs[n]], blue[n]);
    }
}

TEST(AdjustTables, WithoutTheGammaTableOnlyContrastAndBrightnessAct) {
    auto engine = ColorEngine::Create();
    // Step −3 has no gamma row to look up here, so input 64 stays 64 instead of becoming 21.
    engine->SetColorAdjust(Uniform(-3, 0, 0), GammaTableSource::None());
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(engine->Tables().green[i], i);
    }
    // A null module has the same effect as None(), while contrast and brightness still act on the
    // plain input.
    engine->SetColorAdjust(Uniform(-3, -128, 128), GammaTableSource::UserInterface(nullptr));
    const int expected[7] = {128, 128, 136, 160, 192, 224, 255};
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(engine->Tables().red[kInputs[n]], expected[n]);
    }
}

TEST(AdjustTables, AnySixteenBitContrastOrBrightnessStaysInRange) {
    // The clamp takes every value; the extremes saturate to flat tables.
    auto engine = ColorEngine::Create();
    const GammaTableSource gamma = GammaTableSource::UserInterface(UiModule());
    engine->SetColorAdjust(Uniform(0, 0, 32767), gamma);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(engine->Tables().red[i], 255);
    engine->SetColorAdjust(Uniform(0, 0, -32768), gamma);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(engine->Tables().red[i], 0);
    // Contrast −32768 gives k = −128, so input i becomes i − 128·i = −127·i.
    engine->SetColorAdjust(Uniform(0, -32768, 0), gamma);
    // Gain −128 per input: only input 0 survives.
    EXPECT_EQ(engine->Tables().red[0], 0);
    for (int i = 1; i < 256; ++i) ASSERT_EQ(engine->Tables().red[i], 0);
    engine->SetColorAdjust(Uniform(0, 32767, -32768), gamma);
    // Gain 255.99…: i·k + i − 32768 reaches 0 only near the top.
    for (int i = 0; i < 256; ++i) {
        // The whole rise takes three inputs: 127 gives about −130, stored as 0; 128 gives 32767 +
        // 128 − 32768 = 127; 129 gives about 384, stored as 255.
        const double v = (i * (32767 * 0.0078125) + i) - 32768;
        const int expected = v > 255 ? 255 : !(v >= 0) ? 0 : static_cast<int>(v);
        ASSERT_EQ(engine->Tables().red[i], expected) << i;
    }
}

TEST(AdjustTables, GetColorAdjustReturnsTheThirteenFieldsUnchanged) {
    ColorAdjust in;
    in.adjust = 7;
    in.gammaSame = 0;
    in.contrastSame = 2;
    in.brightnessSame = 255;
    const SHORT values[9] = {-5, 9, 32767, -32768, 1, 0, 128, -128, 77};
    for (int c = 0; c < 3; ++c) {
        in.gamma[c] = values[c];
        in.contrast[c] = values[3 + c];
        in.brightness[c] = values[6 + c];
    }
    auto engine = ColorEngine::Create();
    engine->SetColorAdjust(in, GammaTableSource::None());
    ColorAdjust out;
    // The fill makes a field that the getter leaves unwritten differ from the input. The switches
    // must come back as 7, 2 and 255 rather than 1, and gamma 32767 must stay although the build
    // counts such a step as zero.
    std::memset(&out, 0xEE, sizeof out);
    engine->GetColorAdjust(out);
    EXPECT_EQ(0, std::memcmp(&in, &out, sizeof in));
}

TEST(AdjustTables, BuildAdjustTablesRebuildsFromTheValuesHeld) {
    auto engine = ColorEngine::Create();
    engine->SetColorAdjust(Uniform(0, 0, 0), GammaTableSource::UserInterface(UiModule()));
    // Writing the held values alone changes no lookup table; the entries follow only when
    // BuildAdjustTables runs.
    engine->Tables().brightness[kRed] = 10;
    engine->Tables().gamma[kBlue] = -5;
    engine->BuildAdjustTables(GammaTableSource::UserInterface(UiModule()));
    EXPECT_EQ(engine->Tables().red[0], 10);
    EXPECT_EQ(engine->Tables().red[245], 255);
    EXPECT_EQ(engine->Tables().blue[255], 253);
    EXPECT_EQ(engine->Tables().green[100], 100);
}

}  // namespace
}  // namespace luma::color
