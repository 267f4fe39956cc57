// The Colour Adjust page and the Fine Adjust dialog through the document
// sheet: the page's control ids, records with chosen colour settings, and
// the curve graph as the mouse sees it.
#pragma once

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "color/color_adjust.h"
#include "color/tone_curve.h"
#include "sheet_fixture.h"

namespace luma::ui::testing {

inline constexpr int kColorTab = 2;
// Colour Adjust page.
inline constexpr int kAdjust = 1091, kFineAdjust = 1076, kColorDefaults = 1077, kLoad = 1078,
                     kSave = 1079;
inline constexpr int kGammaSame = 1141, kBrightnessSame = 1142, kContrastSame = 1140;
inline constexpr int kGammaR = 1152, kGammaG = 1128, kGammaB = 1131, kGammaSliderR = 1151;
inline constexpr int kBrightnessR = 1149, kBrightnessG = 1118, kBrightnessB = 1119;
inline constexpr int kBrightnessSliderG = 1125, kBrightnessSliderB = 1126, kBrightnessSpinG = 1108;
inline constexpr int kContrastR = 1112, kContrastG = 1113, kContrastB = 1114;
inline constexpr int kRedStrip = 1095, kGreenStrip = 1105, kBlueStrip = 1106, kGreyStrip = 1107;
// Fine Adjust dialog.
inline constexpr int kCurvesOn = 1013, kEachColor = 1014, kGraph = 1027, kChannels = 1018,
                     kInputShown = 1029, kOutputShown = 1028, kCurveDefaults = 1112;

inline color::ColorAdjust AdjustOf(const Record& record) {
    color::ColorAdjust adjust;
    std::memcpy(&adjust, record.dmPrivate.colorAdjust, sizeof adjust);
    return adjust;
}
inline color::ToneCurveSet CurvesOf(const Record& record) {
    color::ToneCurveSet curves;
    std::memcpy(&curves, record.dmPrivate.toneCurves, sizeof curves);
    return curves;
}
inline void SetColor(Record& record, const color::ColorAdjust& adjust,
                     const color::ToneCurveSet& curves) {
    std::memcpy(record.dmPrivate.colorAdjust, &adjust, sizeof adjust);
    std::memcpy(record.dmPrivate.toneCurves, &curves, sizeof curves);
}
inline bool SameBytes(const void* a, const void* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// Mouse input at curve coordinates (input h, output v) of the graph shown.
inline void MouseAtCurve(windows::MouseAction action, int h, int v) {
    const RECT graph = Control(kGraph).rect;
    std::string error;
    Given(windows::Mouse(action, graph.left + h, graph.top + 255 - v, &error), error);
}

class ColorPagesTest : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        dir_ = std::filesystem::temp_directory_path() /
               ("lumaui-colour-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        SheetTest::TearDown();
    }
    // The sheet started from `in` (colour settings of its own).
    LONG RunFrom(Record& in, std::vector<StepSource::Step> steps) {
        return RunDocumentSheet(std::move(steps), DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT,
                                &in.dmPublic);
    }
    std::u16string PathOf(const std::string& name) const { return ToUtf16((dir_ / name).string()); }
    void WriteBytes(const std::string& name, const std::vector<BYTE>& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<BYTE> ReadBytes(const std::string& name) const {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::vector<BYTE>(std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;
};

inline StepSource::Step ToColor() {
    return [] { Tab(kColorTab); };
}

}  // namespace luma::ui::testing
