// Runs lumaui's sheets the way the spooler does: the common property-sheet
// UI calls the exports, and the test acts as the person in front of it,
// one step each time the window model is at rest.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/common_ui.h"
#include "platform/language.h"
#include "platform/msgbox.h"
#include "platform/property_sheet.h"
#include "platform/services/text.h"
#include "platform/ui_automation.h"
#include "resources/lumaui_ids.h"
#include "ui_fixture.h"

namespace luma::ui::testing {

namespace windows = luma::windows;

// Each step runs once, when the model is at rest; it may look at the windows
// and give one piece of input. When the steps are used up the model closes
// what is still open, as Escape would.
class StepSource : public windows::InputSource {
  public:
    using Step = std::function<void()>;
    explicit StepSource(std::vector<Step> steps) : steps_(std::move(steps)) {}
    bool Idle() override {
        if (next_ >= steps_.size()) return false;
        steps_[next_++]();
        return true;
    }
    bool Done() const { return next_ >= steps_.size(); }

  private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
};

inline const windows::ControlState* FindControl(const windows::WindowState& window, int id) {
    for (const auto& control : window.controls)
        if (control.id == id) return &control;
    return nullptr;
}

// The control of the topmost window; a test fails when it is not there.
inline windows::ControlState Control(int id) {
    auto window = windows::Topmost();
    const auto* control = FindControl(window, id);
    EXPECT_NE(control, nullptr) << "control " << id << " of template " << window.templateId;
    return control ? *control : windows::ControlState{};
}

inline std::u16string Text(int id) { return Control(id).text; }

inline void Given(bool accepted, const std::string& error) { EXPECT_TRUE(accepted) << error; }

// Input as a person gives it; a refusal by the model fails the test.
inline void Click(int id) {
    std::string error;
    Given(windows::Click(id, &error), error);
}
inline void TypeInto(int id, std::u16string_view text) {
    std::string error;
    Given(windows::Focus(id, &error), error);
    Given(windows::Type(text, &error), error);
}
inline void Choose(int id, int index) {
    std::string error;
    Given(windows::SelectItem(id, index, &error), error);
}
inline void ChooseText(int id, std::u16string_view text) {
    std::string error;
    Given(windows::SelectItem(id, text, &error), error);
}
inline void Tab(int index) {
    std::string error;
    Given(windows::ChooseTab(index, &error), error);
}
inline void PressKey(std::string_view name) {
    std::string error;
    Given(windows::Key(name, &error), error);
}

// Control ids of the pages, by the names the resource script gives them.
namespace paper = ids::paper_page;
namespace options = ids::options_page;
namespace custom_cut = ids::custom_cut_dialog;
inline constexpr int kPaperList = paper::kPaperList, kPortrait = paper::kPortrait,
                     kLandscape = paper::kLandscape, kAbout = paper::kAboutButton,
                     kCopies = paper::kCopiesEdit, kScaling = paper::kScalingEdit,
                     kScalingSpin = paper::kScalingSpin, kCopiesSpin = paper::kCopiesSpin,
                     kPixels = paper::kPixelReadOut, kContinuous = paper::kContinuousPrint;
inline constexpr int kDensity = options::kDensityList, kSharpness = options::kSharpnessList,
                     kCoefficient = options::kCoefficientEdit,
                     kCoefficientSpin = options::kCoefficientSpin, kOffset = options::kOffsetEdit,
                     kOffsetSpin = options::kOffsetSpin, kPrintingMode = options::kPrintingModeList,
                     kMarginCut = options::kMarginCut, kMultiCut = options::kMultiCutList,
                     kDefaults = options::kDefaultsButton;
inline constexpr int kTwoParts = custom_cut::kTwoParts, kThreeParts = custom_cut::kThreeParts,
                     kFourParts = custom_cut::kFourParts, kWidthA = custom_cut::kWidthA,
                     kWidthB = custom_cut::kWidthB, kWidthC = custom_cut::kWidthC,
                     kWidthD = custom_cut::kWidthD, kRangeA = custom_cut::kRangeA,
                     kRangeB = custom_cut::kRangeB, kRangeC = custom_cut::kRangeC;
// Paper indexes of the model's list.
inline constexpr int kM = 0, kL = 1, kW = 2, kX = 3, kPostcard = 4;

class SheetTest : public LumauiTest {
  protected:
    void SetUp() override {
        LumauiTest::SetUp();
        windows::ResetForTests();
        LumaSetUiLanguage(LANG_ID_ENGLISH);
        std::memset(&out, 0, sizeof out);
    }
    void TearDown() override {
        windows::ResetForTests();
        LumaSetUiLanguage(0);
        LumauiTest::TearDown();
    }

    // The document sheet of the SCSI printer, driven by `steps`. Returns what
    // the common UI returned; `out` holds what the sheet copied out.
    LONG RunDocumentSheet(std::vector<StepSource::Step> steps,
                          DWORD mode = DM_OUT_BUFFER | DM_PROMPT, DEVMODEW* in = nullptr) {
        DOCUMENTPROPERTYHEADER header{
            sizeof header, 0,          scsi, const_cast<LPWSTR>(kScsiPrinter), in,
            &out.dmPublic, sizeof out, mode};
        auto source = std::make_shared<StepSource>(std::move(steps));
        windows::SetInputSource(source);
        DWORD result = 0;
        LONG answer = CommonPropertySheetUIW(nullptr, documentSheets,
                                             reinterpret_cast<LPARAM>(&header), &result);
        windows::SetInputSource(nullptr);
        EXPECT_TRUE(source->Done()) << "the sheet closed before every step ran";
        return answer;
    }

    // Steps that go to the Options page and choose a paper on the Paper page first.
    static StepSource::Step ChoosePaper(int index) {
        return [index] { Choose(kPaperList, index); };
    }

    Record out;
};

}  // namespace luma::ui::testing
