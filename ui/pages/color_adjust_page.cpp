/*
 * Holds the page's working values and curves and moves them between the document record, the
 * controls and the colour engine. OnInitDialog copies the record in, ExchangeData moves values to
 * or from the controls, and OnApply writes the record back. Slider moves and the Same boxes act by
 * setting a spin; the edit follows it, and the edit's change notification in OnCommand stores the
 * value and invalidates the preview. The engine receives plain values along the way, and its
 * tables are rebuilt in OnPaint.
 */
#include "ui/pages/color_adjust_page.h"

#include <algorithm>
#include <cstring>

#include "color/gamma_table.h"
#include "platform/controls.h"
#include "platform/msgbox.h"
#include "ui/pages/document_sheet.h"
#include "ui/pages/fine_adjust_dialog.h"
#include "ui/pages/preview_strips.h"

namespace luma::ui {

using framework::SpinRange;
namespace {

using namespace ids::color_adjust_page;

// The preview strips' frames, top to bottom.
constexpr std::array<int, 4> kStripFrames = {kRedStripFrame, kGreenStripFrame, kBlueStripFrame,
                                             kGreyStripFrame};

// The controls of one colour channel; the spin and its edit show the same number, so setting the
// spin also raises the edit's change notification.
struct Row {
    int label, slider, edit, spin;
};

// One group's controls and limits. lowest and highest bound the spin, the slider and the checks on
// typed values; editLimit counts characters, so 2 leaves room for "-5" and 4 for "-128". The
// position in kGroups must match the Group values that Value and Same switch on, and the row index
// is the channel index.
struct GroupControls {
    int box, same, lowest, highest, lowLabel, highLabel, editLimit, tickEvery;
    Row rows[3];  // R, G, B
};

// Gamma, Brightness, Contrast: the order the page checks its values in.
constexpr GroupControls kGroups[3] = {
    {kGammaGroup,
     kGammaSame,
     -5,
     5,
     kGammaLowLabel,
     kGammaHighLabel,
     2,
     1,
     {{kGammaRedLabel, kGammaRedSlider, kGammaRedEdit, kGammaRedSpin},
      {kGammaGreenLabel, kGammaGreenSlider, kGammaGreenEdit, kGammaGreenSpin},
      {kGammaBlueLabel, kGammaBlueSlider, kGammaBlueEdit, kGammaBlueSpin}}},
    {kBrightnessGroup,
     kBrightnessSame,
     -128,
     128,
     kBrightnessLowLabel,
     kBrightnessHighLabel,
     4,
     32,
     {{kBrightnessRedLabel, kBrightnessRedSlider, kBrightnessRedEdit, kBrightnessRedSpin},
      {kBrightnessGreenLabel, kBrightnessGreenSlider, kBrightnessGreenEdit, kBrightnessGreenSpin},
      {kBrightnessBlueLabel, kBrightnessBlueSlider, kBrightnessBlueEdit, kBrightnessBlueSpin}}},
    {kContrastGroup,
     kContrastSame,
     -128,
     128,
     kContrastLowLabel,
     kContrastHighLabel,
     4,
     32,
     {{kContrastRedLabel, kContrastRedSlider, kContrastRedEdit, kContrastRedSpin},
      {kContrastGreenLabel, kContrastGreenSlider, kContrastGreenEdit, kContrastGreenSpin},
      {kContrastBlueLabel, kContrastBlueSlider, kContrastBlueEdit, kContrastBlueSpin}}},
};

// The position travels as a signed 16-bit number in the low word with the high word zero: -5
// becomes 0x0000FFFB.
LPARAM SpinPos(int value) { return MAKELONG(static_cast<SHORT>(value), 0); }

color::GammaTableSource Gamma() {
    return color::GammaTableSource::UserInterface(framework::DialogBase::Module());
}

}  // namespace

// The engine may be null, which each use checks for. The resets give values and curves a defined
// state until OnInitDialog copies the record over them.
ColorAdjustPage::ColorAdjustPage(HMODULE module)
    : DocumentPage(module, kTemplate), engine_(color::ColorEngine::Create()) {
    color::ResetColorAdjust(values_);
    color::ResetToneCurveSet(curves_);
}

ColorAdjustPage::~ColorAdjustPage() = default;

// Returns a reference, so callers use it both to read and to store; any group other than gamma or
// brightness lands on contrast.
SHORT& ColorAdjustPage::Value(int group, int channel) {
    switch (group) {
        case kGamma:
            return values_.gamma[channel];
        case kBrightness:
            return values_.brightness[channel];
        default:
            return values_.contrast[channel];
    }
}

BYTE& ColorAdjustPage::Same(int group) {
    switch (group) {
        case kGamma:
            return values_.gammaSame;
        case kBrightness:
            return values_.brightnessSame;
        default:
            return values_.contrastSame;
    }
}

// Sets limits and ranges but no positions; those come with ExchangeData(FALSE), which needs the
// ranges in place so that negative positions are accepted.
BOOL ColorAdjustPage::OnInitDialog() {
    auto& record = Record().dmPrivate;
    for (const auto& group : kGroups)
        for (const auto& row : group.rows)
            SendItem(row.edit, EM_LIMITTEXT, static_cast<WPARAM>(group.editLimit));

    // The record keeps both structures as raw bytes, so a size change on either side must fail the
    // build rather than let the copies here and in OnApply overrun.
    static_assert(sizeof record.colorAdjust == sizeof values_ &&
                  sizeof record.toneCurves == sizeof curves_);
    std::memcpy(&values_, record.colorAdjust, sizeof values_);
    std::memcpy(&curves_, record.toneCurves, sizeof curves_);
    if (engine_) engine_->SetColorAdjust(values_, Gamma());

    for (const auto& group : kGroups) {
        for (const auto& row : group.rows) {
            SendItem(row.spin, UDM_SETRANGE, 0, SpinRange(group.lowest, group.highest));
            // The low word is the minimum and the high word the maximum, each read as signed 16
            // bits. With brightness at -128 to 128 and a tick every 32, the marks fall at -128,
            // -96 and so on up to 128.
            SendItem(row.slider, TBM_SETRANGE, TRUE, MAKELONG(group.lowest, group.highest));
            SendItem(row.slider, TBM_SETTICFREQ, static_cast<WPARAM>(group.tickEvery), 0);
            SendItem(row.slider, TBM_SETPAGESIZE, 0, 1);
        }
    }

    // The area to repaint runs from the first frame's top left to the last frame's bottom right,
    // so it covers all the strips only while the frames stay stacked in table order.
    // InvalidateRect wants client coordinates, hence the conversion.
    RECT first{};
    RECT last{};
    GetWindowRect(Item(kStripFrames.front()), &first);
    GetWindowRect(Item(kStripFrames.back()), &last);
    POINT topLeft{first.left, first.top};
    POINT bottomRight{last.right, last.bottom};
    ScreenToClient(Window(), &topLeft);
    ScreenToClient(Window(), &bottomRight);
    preview_ = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};

    // Done once here, because ApplyEnableRules returns early for a page that may not be modified
    // and so cannot switch these controls on again.
    if (!MayModify()) {
        EnableItems({kAdjustBox, kFineAdjustButton, kDefaultsButton, kLoadButton, kSaveButton},
                    false);
        for (const auto& group : kGroups) {
            EnableItems({group.box, group.same, group.lowLabel, group.highLabel}, false);
            for (const auto& row : group.rows)
                EnableItems({row.label, row.slider, row.edit, row.spin}, false);
        }
    }
    return TRUE;
}

void ColorAdjustPage::ValuesToEngine() {
    if (!engine_) return;
    // The values only: the tables are rebuilt when the preview is painted.
    auto& tables = engine_->Tables();
    tables.adjust = values_.adjust;
    tables.gammaSame = values_.gammaSame;
    tables.contrastSame = values_.contrastSame;
    tables.brightnessSame = values_.brightnessSame;
    for (int c = 0; c < 3; ++c) {
        tables.gamma[c] = values_.gamma[c];
        tables.contrast[c] = values_.contrast[c];
        tables.brightness[c] = values_.brightness[c];
    }
}

// The slider and spin are set, not the edit or the stored value: the edit follows the spin, and
// its notification updates the value.
void ColorAdjustPage::SetRow(int group, int channel, int value) const {
    const Row& row = kGroups[group].rows[channel];
    SendItem(row.slider, TBM_SETPOS, TRUE, value);
    SendItem(row.spin, UDM_SETPOS, 0, SpinPos(value));
}

// Both directions end by passing the values to the engine and renewing the enabled states, since
// either may have changed the switch or a Same box.
BOOL ColorAdjustPage::ExchangeData(BOOL toValues) {
    if (toValues) {
        values_.adjust = IsChecked(kAdjustBox) ? 1 : 0;
        for (int g = 0; g < 3; ++g) {
            Same(g) = IsChecked(kGroups[g].same) ? 1 : 0;
            // As typed: the range is checked when the page is left.
            for (int c = 0; c < 3; ++c)
                Value(g, c) = static_cast<SHORT>(ItemInt(kGroups[g].rows[c].edit));
        }
    } else {
        CheckItem(kAdjustBox, values_.adjust != 0);
        // The boxes are set before the rows because PropagateSame reads them. With Same checked
        // and red 3, green 1, setting red's spin raises its edit notification, which moves green
        // to 3 before green's own turn.
        for (int g = 0; g < 3; ++g) CheckItem(kGroups[g].same, Same(g) != 0);
        // Each row is read when it is set: a checked Same box has already
        // carried the red value into green and blue by then.
        for (int g = 0; g < 3; ++g)
            for (int c = 0; c < 3; ++c) SetRow(g, c, Value(g, c));
    }
    ValuesToEngine();
    ApplyEnableRules();
    return TRUE;
}

// Works in two passes: the first sets every group by the main switch, the second disables green
// and blue where Same is checked. The red row stays usable, as it drives the other two, and the
// green and blue labels are left enabled.
void ColorAdjustPage::ApplyEnableRules() const {
    if (!MayModify()) return;
    const bool on = IsChecked(kAdjustBox);
    EnableItem(kDefaultsButton, on);
    for (const auto& group : kGroups) {
        EnableItems({group.box, group.same, group.lowLabel, group.highLabel}, on);
        for (const auto& row : group.rows)
            EnableItems({row.label, row.slider, row.edit, row.spin}, on);
    }
    if (!on) return;
    for (const auto& group : kGroups) {
        const bool free = !IsChecked(group.same);
        for (int c = 1; c < 3; ++c)
            EnableItems({group.rows[c].slider, group.rows[c].edit, group.rows[c].spin}, free);
    }
}

// Copies the number in the red edit to the green and blue spins. Storing the values and moving the
// sliders is left to the notifications those edits then send.
void ColorAdjustPage::PropagateSame(int group) const {
    const GroupControls& controls = kGroups[group];
    if (!IsChecked(controls.same)) return;
    const int red = ItemInt(controls.rows[0].edit);
    SendItem(controls.rows[1].spin, UDM_SETPOS, 0, SpinPos(red));
    SendItem(controls.rows[2].spin, UDM_SETPOS, 0, SpinPos(red));
}

void ColorAdjustPage::InvalidatePreview() const { InvalidateRect(Window(), &preview_, FALSE); }

BOOL ColorAdjustPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED) {
        switch (id) {
            case kAdjustBox:
                // Stored at once so that the repaint requested below already shows the strips with
                // the new switch state.
                values_.adjust = IsChecked(kAdjustBox) ? 1 : 0;
                ValuesToEngine();
                ApplyEnableRules();
                InvalidatePreview();
                NotifyChanged();
                return TRUE;
            case kFineAdjustButton: {
                FineAdjustDialog dialog(nullptr);
                dialog.SetCurves(curves_);
                // The dialog is given the curves and they are read back only on result 1, so any
                // other result leaves the page's curves as they were.
                if (dialog.DoModal(Window()) == 1) curves_ = dialog.Curves();
                // Cancel too counts as a change of the sheet.
                NotifyChanged();
                return TRUE;
            }
            case kDefaultsButton:
                Defaults();
                NotifyChanged();
                return TRUE;
            case kLoadButton:
                if (Load() == 1) NotifyChanged();
                return TRUE;
            case kSaveButton:
                Save();
                return TRUE;
            default:
                break;
        }
        for (int g = 0; g < 3; ++g) {
            if (id != kGroups[g].same) continue;
            // Unchecking changes no numbers: green and blue keep what they last had and only
            // become editable again. The new flag reaches the engine with the next ValuesToEngine,
            // at the latest when painting or applying.
            Same(g) = IsChecked(id) ? 1 : 0;
            PropagateSame(g);
            ApplyEnableRules();
            NotifyChanged();
            return TRUE;
        }
    }
    if (code == EN_CHANGE) {
        for (int g = 0; g < 3; ++g) {
            for (int c = 0; c < 3; ++c) {
                const Row& row = kGroups[g].rows[c];
                if (id != row.edit) continue;
                // The low 16 bits as a signed number, held to the field's range;
                // the edit keeps what was typed until the page is left.
                const auto typed = static_cast<SHORT>(ItemInt(row.edit));
                // Typing 9 in a gamma edit stores 5 and moves the slider to 5 while the edit still
                // shows 9; OnKillActive then refuses to leave the page until that is settled.
                const int value = std::clamp<int>(typed, kGroups[g].lowest, kGroups[g].highest);
                Value(g, c) = static_cast<SHORT>(value);
                // Setting a position by message sends no WM_HSCROLL, so this does not come back
                // through WindowProc.
                SendItem(row.slider, TBM_SETPOS, TRUE, value);
                InvalidatePreview();
                // Only red passes its value on. The green and blue changes this causes arrive here
                // with c at 1 or 2, which ends the chain.
                if (c == 0) PropagateSame(g);
                NotifyChanged();
                return TRUE;
            }
        }
    }
    return DocumentPage::OnCommand(wParam, lParam);
}

// Catches slider movement, which arrives as WM_HSCROLL with the slider's handle in lParam. Setting
// the spin is enough, because the edit's change handler stores the value and repaints.
INT_PTR ColorAdjustPage::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL) {
        const auto from = reinterpret_cast<HWND>(lParam);
        for (const auto& group : kGroups) {
            for (const auto& row : group.rows) {
                // A null handle means the window's own scroll bar; without this test it would
                // match a control that Item could not find.
                if (!from || from != Item(row.slider)) continue;
                const auto pos = static_cast<int>(SendItem(row.slider, TBM_GETPOS));
                SendItem(row.spin, UDM_SETPOS, 0, SpinPos(pos));
                NotifyChanged();
                return TRUE;
            }
        }
    }
    return DocumentPage::WindowProc(window, message, wParam, lParam);
}

// Sets all nine numbers to 0 and ties the channels in each group, but leaves the main switch and
// the tone curves alone. Telling the sheet of the change is up to the caller.
void ColorAdjustPage::Defaults() {
    for (int g = 0; g < 3; ++g) {
        Same(g) = 1;
        for (int c = 0; c < 3; ++c) Value(g, c) = 0;
    }
    ExchangeData(FALSE);
    InvalidatePreview();
}

// Returns 1 to keep the page open at the first edit out of range, and 0 when all pass. For
// example, 300 typed for brightness sets the spin to 128, selects the edit and beeps; a later bad
// edit is found on the next attempt.
LRESULT ColorAdjustPage::OnKillActive() {
    for (const auto& group : kGroups) {
        for (const auto& row : group.rows) {
            const int value = ItemInt(row.edit);
            if (value >= group.lowest && value <= group.highest) continue;
            SendItem(row.spin, UDM_SETPOS, 0,
                     SpinPos(value < group.lowest ? group.lowest : group.highest));
            FocusAndSelectAll(row.edit);
            MessageBeep(MB_ICONQUESTION);
            return 1;
        }
    }
    return 0;
}

LRESULT ColorAdjustPage::OnApply() {
    auto& record = Record().dmPrivate;
    // The values the page shows, whether or not the sheet let it be left first.
    ValuesToEngine();
    // Starts as a copy of the page's values, so these are what is written when there is no engine;
    // with one, GetColorAdjust fills in its own without altering values_.
    color::ColorAdjust applied = values_;
    if (engine_) engine_->GetColorAdjust(applied);
    std::memcpy(record.colorAdjust, &applied, sizeof applied);
    std::memcpy(record.toneCurves, &curves_, sizeof curves_);
    ReportApplied();
    return 0;
}

// BeginPaint and EndPaint run even without an engine, since they validate the window; otherwise
// WM_PAINT would keep coming.
void ColorAdjustPage::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(Window(), &paint);
    if (dc && engine_) {
        ValuesToEngine();
        // Rebuilding here means one rebuild per repaint, however many values changed since the
        // last one. It must precede DrawPreviewStrips, whose callback applies these tables.
        engine_->BuildAdjustTables(Gamma());
        std::array<RECT, 4> frames{};
        for (std::size_t k = 0; k < kStripFrames.size(); ++k) {
            RECT screen{};
            GetWindowRect(Item(kStripFrames[k]), &screen);
            POINT topLeft{screen.left, screen.top};
            POINT bottomRight{screen.right, screen.bottom};
            ScreenToClient(Window(), &topLeft);
            ScreenToClient(Window(), &bottomRight);
            frames[k] = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
        }
        const color::ColorEngine& engine = *engine_;
        DrawPreviewStrips(dc, frames, [&engine](const BITMAPINFOHEADER* header) {
            engine.ApplyAdjustTables(header, nullptr);
        });
    }
    EndPaint(Window(), &paint);
}

}  // namespace luma::ui
