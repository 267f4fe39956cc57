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

// Lets a test put chosen colour settings into a printer record, play steps on the document sheet
// with it and read the settings back. SetColor writes into the record's private part, RunFrom
// starts the sheet from that record, and AdjustOf and CurvesOf copy the settings out of a record
// afterwards. MouseAtCurve turns curve coordinates into window positions on the graph. The fixture
// also keeps a scratch directory, made in SetUp and removed in TearDown, which its path and byte
// helpers share.
inline constexpr int kColorTab = 2;
// Colour Adjust page.
namespace color_page = ids::color_adjust_page;
inline constexpr int kAdjust = color_page::kAdjustBox, kFineAdjust = color_page::kFineAdjustButton,
                     kColorDefaults = color_page::kDefaultsButton, kLoad = color_page::kLoadButton,
                     kSave = color_page::kSaveButton;
inline constexpr int kGammaSame = color_page::kGammaSame,
                     kBrightnessSame = color_page::kBrightnessSame,
                     kContrastSame = color_page::kContrastSame;
inline constexpr int kGammaR = color_page::kGammaRedEdit, kGammaG = color_page::kGammaGreenEdit,
                     kGammaB = color_page::kGammaBlueEdit,
                     kGammaSliderR = color_page::kGammaRedSlider;
inline constexpr int kBrightnessR = color_page::kBrightnessRedEdit,
                     kBrightnessG = color_page::kBrightnessGreenEdit,
                     kBrightnessB = color_page::kBrightnessBlueEdit;
inline constexpr int kBrightnessSliderG = color_page::kBrightnessGreenSlider,
                     kBrightnessSliderB = color_page::kBrightnessBlueSlider,
                     kBrightnessSpinG = color_page::kBrightnessGreenSpin;
inline constexpr int kContrastR = color_page::kContrastRedEdit,
                     kContrastG = color_page::kContrastGreenEdit,
                     kContrastB = color_page::kContrastBlueEdit;
inline constexpr int kRedStrip = color_page::kRedStripFrame,
                     kGreenStrip = color_page::kGreenStripFrame,
                     kBlueStrip = color_page::kBlueStripFrame,
                     kGreyStrip = color_page::kGreyStripFrame;
// Fine Adjust dialog.
namespace fine = ids::fine_adjust_dialog;
inline constexpr int kCurvesOn = fine::kAdjustBox, kEachColor = fine::kEachColorBox,
                     kGraph = fine::kGraphFrame, kChannels = fine::kChannelList,
                     kInputShown = fine::kInputReadOut, kOutputShown = fine::kOutputReadOut,
                     kCurveDefaults = fine::kDefaultsButton;

inline color::ColorAdjust AdjustOf(const Record& record) {
    color::ColorAdjust adjust;
    // The copy is as long as the struct, so the record's field must hold at least that many bytes.
    // The result no longer depends on the record.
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
    // Nothing is checked on the way in, so a test can plant values the dialog itself would not
    // produce, such as a channel of 200.
    std::memcpy(record.dmPrivate.colorAdjust, &adjust, sizeof adjust);
    std::memcpy(record.dmPrivate.toneCurves, &curves, sizeof curves);
}
inline bool SameBytes(const void* a, const void* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

// Mouse input at curve coordinates (input h, output v) of the graph shown.
inline void MouseAtCurve(windows::MouseAction action, int h, int v) {
    // v counts upwards while window rows count downwards: v 255 lands on graph.top, v 0 on
    // graph.top + 255, and v 257 two pixels above the graph. Values outside 0 to 255 are passed on
    // for edge tests.
    const RECT graph = Control(kGraph).rect;
    std::string error;
    Given(windows::Mouse(action, graph.left + h, graph.top + 255 - v, &error), error);
}

class ColorPagesTest : public SheetTest {
  protected:
    void SetUp() override {
        SheetTest::SetUp();
        // The process id and the test name keep test processes that run side by side out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("lumaui-colour-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code a failed removal does not throw, so the base class still gets its
        // TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        SheetTest::TearDown();
    }
    // The sheet started from `in` (colour settings of its own).
    LONG RunFrom(Record& in, std::vector<StepSource::Step> steps) {
        // The flags make the sheet read `in`, show itself and write its result to the output
        // record.
        return RunDocumentSheet(std::move(steps), DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT,
                                &in.dmPublic);
    }
    std::u16string PathOf(const std::string& name) const { return ToUtf16((dir_ / name).string()); }
    void WriteBytes(const std::string& name, const std::vector<BYTE>& bytes) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a later step reads it.
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<BYTE> ReadBytes(const std::string& name) const {
        // A file that cannot be opened yields an empty vector, not an error.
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
