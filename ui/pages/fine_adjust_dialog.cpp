/*
 * Edits tone curves with the mouse and shows their effect on preview strips. The working curves
 * live in the engine: OnInitDialog loads curves_ into it, presses and drags change the curve
 * numbered current_, and OnOK stores the result back. Each mouse edit erases the old curve,
 * changes its points, rebuilds it and redraws, in that order. A new channel, or a switch between
 * one curve and separate ones, ends in SelectionChanged, which settles the curve to show. Without
 * an engine the dialog ends with 2.
 */
#include "ui/pages/fine_adjust_dialog.h"

#include <algorithm>
#include <array>

#include "platform/controls.h"
#include "ui/pages/curve_graph.h"
#include "ui/pages/page_tables.h"
#include "ui/pages/preview_strips.h"

namespace luma::ui {
namespace {

using namespace ids::fine_adjust_dialog;

constexpr std::array<int, 4> kStripFrames = {kRedStripFrame, kGreenStripFrame, kBlueStripFrame,
                                             kGreyStripFrame};
// String ids 128 to 131 follow the curve numbers, so list position, name and curve number agree.
constexpr UINT kFirstChannelName = 128;  // Red, Green, Blue, All Color
constexpr int kGraphSize = 256;
// Used twice: how far beside the graph a press still counts, and how far right of a point it still
// picks the point up.
constexpr int kPickUpDistance = 10;

RECT ClientRectOf(HWND dialog, HWND control) {
    RECT screen{};
    GetWindowRect(control, &screen);
    POINT topLeft{screen.left, screen.top};
    POINT bottomRight{screen.right, screen.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// A channel byte from a record or a file may hold anything; the editor only
// ever works on red, green or blue.
BYTE ChosenChannel(BYTE stored) {
    return stored <= color::kBlue ? stored : static_cast<BYTE>(color::kRed);
}

}  // namespace

// Create can leave engine_ null, which OnInitDialog turns into result 2. Resetting curves_ gives
// the dialog defined curves even without SetCurves.
FineAdjustDialog::FineAdjustDialog(HMODULE module)
    : DialogBase(module, kTemplate), engine_(color::ColorEngine::Create()) {
    color::ResetToneCurveSet(curves_);
}

FineAdjustDialog::~FineAdjustDialog() = default;

bool FineAdjustDialog::CurrentIsMultiPoint() const {
    // The same rule as the table builder, so what is edited is what prints.
    return engine_->Curve(current_)->kind == color::MultiPoint;
}

BOOL FineAdjustDialog::OnInitDialog() {
    if (!engine_) {
        EndDialog(Window(), 2);
        return TRUE;
    }
    engine_->LoadCurves(curves_);
    adjust_ = curves_.adjust != 0 ? 1 : 0;
    eachColor_ = curves_.eachColor != 0 ? 1 : 0;
    // channel_ remembers the colour last chosen for separate curves, while current_ is the curve
    // on show; with one curve for all colours they differ.
    channel_ = ChosenChannel(curves_.channel);
    engine_->Curves().channel = channel_;
    current_ = eachColor_ ? channel_ : static_cast<BYTE>(color::kAll);

    const int names = eachColor_ ? 3 : 4;
    for (int i = 0; i < names; ++i) {
        const std::u16string name = LoadText(kFirstChannelName + static_cast<UINT>(i));
        SendItem(kChannelList, CB_INSERTSTRING, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(name.c_str()));
    }
    currentKind_ = CurrentIsMultiPoint() ? color::MultiPoint : color::SinglePoint;

    RECT frame{};
    GetWindowRect(Item(kGraphFrame), &frame);
    // Centres a 256-pixel square on the frame, one pixel per curve value: a frame from 100 to 380
    // gives 112, leaving 12 on each side.
    POINT corner{(frame.left + frame.right - kGraphSize) / 2,
                 (frame.top + frame.bottom - kGraphSize) / 2};
    ScreenToClient(Window(), &corner);
    MoveWindow(Item(kGraphFrame), corner.x, corner.y, kGraphSize, kGraphSize, FALSE);
    graph_ = {corner.x, corner.y, corner.x + kGraphSize, corner.y + kGraphSize};

    const RECT first = ClientRectOf(Window(), Item(kStripFrames.front()));
    const RECT last = ClientRectOf(Window(), Item(kStripFrames.back()));
    preview_ = {first.left, first.top, last.right, last.bottom};
    dragging_ = false;
    return TRUE;
}

BOOL FineAdjustDialog::ExchangeData(BOOL toValues) {
    if (!engine_) return TRUE;
    if (toValues) {
        adjust_ = IsChecked(kAdjustBox) ? 1 : 0;
        eachColor_ = IsChecked(kEachColorBox) ? 1 : 0;
        const auto selected = SendItem(kChannelList, CB_GETCURSEL);
        if (selected >= 0 && selected < color::kCurveCount) current_ = static_cast<BYTE>(selected);
        if (IsChecked(kMultiPointRadio))
            currentKind_ = color::MultiPoint;
        else if (IsChecked(kSinglePointRadio))
            currentKind_ = color::SinglePoint;
    } else {
        CheckItem(kAdjustBox, adjust_ != 0);
        CheckItem(kEachColorBox, eachColor_ != 0);
        SendItem(kChannelList, CB_SETCURSEL, current_);
        CheckItem(kMultiPointRadio, currentKind_ == color::MultiPoint);
        CheckItem(kSinglePointRadio, currentKind_ != color::MultiPoint);
    }
    engine_->Curves().adjust = adjust_;
    engine_->Curves().eachColor = eachColor_;
    ApplyEnableRules();
    return TRUE;
}

// Looks at the boxes, not the fields, so ExchangeData must set the boxes before calling it.
void FineAdjustDialog::ApplyEnableRules() const {
    const bool on = IsChecked(kAdjustBox);
    EnableItems({kEachColorBox, kGraphFrame, kDefaultsButton}, on);
    EnableItem(kChannelList, on && IsChecked(kEachColorBox));
}

void FineAdjustDialog::InvalidateViews() const {
    InvalidateRect(Window(), &graph_, FALSE);
    InvalidateRect(Window(), &preview_, FALSE);
}

void FineAdjustDialog::ClearReadOuts() const {
    SetItemText(kInputReadOut, u"-");
    SetItemText(kOutputReadOut, u"-");
}

void FineAdjustDialog::ShowPoint(int input, int output) const {
    SetDlgItemInt(Window(), kInputReadOut, static_cast<UINT>(input), TRUE);
    SetDlgItemInt(Window(), kOutputReadOut, static_cast<UINT>(output), TRUE);
}

// Keeps the list in step with eachColor_: entry 3 goes for separate curves and returns for a
// single one, the count telling whether that is still to do. Separate curves resume at channel_.
void FineAdjustDialog::RebuildChannelList() {
    const auto count = SendItem(kChannelList, CB_GETCOUNT);
    if (eachColor_) {
        if (count > 3) SendItem(kChannelList, CB_DELETESTRING, 3);
        SendItem(kChannelList, CB_SETCURSEL, channel_);
    } else {
        if (count == 3) {
            const std::u16string all = LoadText(kFirstChannelName + 3);
            SendItem(kChannelList, CB_INSERTSTRING, 3, reinterpret_cast<LPARAM>(all.c_str()));
        }
        SendItem(kChannelList, CB_SETCURSEL, 3);
    }
    // CB_SETCURSEL sends no CBN_SELCHANGE of its own, so one is posted; SelectionChanged then runs
    // after the current handler has finished and refreshes the curve and the views.
    PostMessageW(Window(), WM_COMMAND, MAKEWPARAM(kChannelList, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Item(kChannelList)));
}

void FineAdjustDialog::SelectionChanged() {
    ExchangeData(TRUE);
    if (eachColor_) {
        // With separate curves the list holds red, green and blue only.
        current_ = std::min<BYTE>(current_, color::kBlue);
        channel_ = current_;
        engine_->Curves().channel = channel_;
    } else {
        current_ = color::kAll;
    }
    // Follows the choice of current_, since the kind is read from that curve, and precedes the
    // call that sets the radio buttons.
    currentKind_ = CurrentIsMultiPoint() ? color::MultiPoint : color::SinglePoint;
    ExchangeData(FALSE);
    engine_->RebuildCurve(current_);
    ClearReadOuts();
    InvalidateViews();
}

// Unlike the mouse edits, this changes curves_ at once, then loads it into the engine so both hold
// the defaults.
void FineAdjustDialog::RestoreDefaults() {
    curves_.adjust = 1;
    curves_.eachColor = 0;
    curves_.channel = 0;
    for (auto& curve : curves_.curves) color::ColorEngine::ResetToneCurve(curve);
    engine_->LoadCurves(curves_);
    adjust_ = 1;
    eachColor_ = 0;
    channel_ = 0;
    current_ = color::kAll;
    currentKind_ = color::MultiPoint;
    ClearReadOuts();
    // If the list still has three entries, selecting entry 3 here clears the selection;
    // RebuildChannelList then adds the entry and selects it, so it has to come second.
    ExchangeData(FALSE);
    RebuildChannelList();
    InvalidateViews();
}

BOOL FineAdjustDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (!engine_) return DialogBase::OnCommand(wParam, lParam);
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kAdjustBox && code == BN_CLICKED) {
        const BYTE before = adjust_;
        ExchangeData(TRUE);
        if (adjust_ != before) InvalidateViews();
        return TRUE;
    }
    if (id == kEachColorBox && code == BN_CLICKED) {
        const BYTE before = eachColor_;
        ExchangeData(TRUE);
        if (eachColor_ != before) RebuildChannelList();
        return TRUE;
    }
    if (id == kChannelList && code == CBN_SELCHANGE) {
        SelectionChanged();
        return TRUE;
    }
    if (id == kDefaultsButton && code == BN_CLICKED) {
        RestoreDefaults();
        return TRUE;
    }
    return DialogBase::OnCommand(wParam, lParam);
}

void FineAdjustDialog::OnOK() {
    if (engine_) engine_->StoreCurves(curves_);
    EndDialog(Window(), 1);
}

void FineAdjustDialog::DrawGraph(HDC dc, bool filled) const {
    CurveGraphView view;
    view.graph = graph_;
    view.filled = filled;
    view.adjust = adjust_ == 1;
    view.eachColor = eachColor_ == 1;
    view.current = current_;
    DrawCurveGraph(dc, view, *engine_);
}

void FineAdjustDialog::DrawStrips(HDC dc) const {
    std::array<RECT, 4> frames{};
    for (std::size_t k = 0; k < kStripFrames.size(); ++k)
        frames[k] = ClientRectOf(Window(), Item(kStripFrames[k]));
    const color::ColorEngine& engine = *engine_;
    DrawPreviewStrips(dc, frames, [&engine](const BITMAPINFOHEADER* header) {
        engine.ApplyCurves(header, nullptr);
    });
}

// BeginPaint and EndPaint run even without an engine, since an update region left invalid would
// bring WM_PAINT again and again.
void FineAdjustDialog::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(Window(), &paint);
    if (dc && engine_) {
        DrawGraph(dc, true);
        DrawStrips(dc);
    }
    EndPaint(Window(), &paint);
}

INT_PTR FineAdjustDialog::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The casts keep the sign: while captured, the mouse can be left of or above the client area,
    // and 0xFFFB must read as -5, not 65531.
    const int x = static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam)));
    const int y = static_cast<SHORT>(HIWORD(static_cast<DWORD>(lParam)));
    switch (message) {
        case WM_MOUSEMOVE:
            OnMouseMove(wParam, x, y);
            return TRUE;
        case WM_LBUTTONDOWN:
            OnLeftButtonDown(wParam, x, y);
            return TRUE;
        case WM_LBUTTONUP:
            OnLeftButtonUp(wParam, x, y);
            return TRUE;
        default:
            return DialogBase::WindowProc(window, message, wParam, lParam);
    }
}

void FineAdjustDialog::OnLeftButtonDown(WPARAM /*keys*/, int x, int y) {
    if (!engine_ || adjust_ != 1) return;
    int h = x - graph_.left;
    // Outputs grow upwards: the top row is 255 and the row 255 below it is 0. A press one row
    // above the top gives 256, still accepted and clamped to 255.
    int v = graph_.top - y + 255;
    if (h < -kPickUpDistance || h > 255 + kPickUpDistance || v < 0 || v > 256) return;
    h = std::clamp(h, 0, 255);
    v = std::clamp(v, 0, 255);
    HDC dc = GetDC(Window());
    color::ToneCurveWork& curve = *engine_->Curve(current_);
    // Must come before any change to the points, because it paints the curve white from its
    // present data.
    EraseCurve(dc, graph_, curve);
    if (CurrentIsMultiPoint()) {
        // An inner point up to 10 to the left is picked up and put under the
        // cursor; the end points only take the new output.
        const auto k = engine_->LeftNeighbour(current_, h);
        if (k) {
            // With an inner point at 100 as the neighbour, a press at 107 moves it there; a press
            // at 115 leaves it and adds another.
            const int input = curve.inputs[*k];
            if (h - input <= kPickUpDistance && input > 0 && input < 255)
                engine_->RemovePoint(current_, input);
        }
        engine_->SetPoint(current_, h, v);
    } else {
        MoveSinglePoint(curve, h, v);
    }
    ShowEditedCurve(dc, curve, h, v);
    // Capture keeps moves and the release coming when the cursor leaves the window; OnLeftButtonUp
    // gives it back.
    SetCapture(Window());
    dragging_ = true;
}

// A single-point curve's point stays off the axes, where the power curve has no slope.
void FineAdjustDialog::MoveSinglePoint(color::ToneCurveWork& curve, int& h, int& v) {
    // h and v change for the caller too, so the read-outs and the next drag use the adjusted
    // values. Callers have already clamped them to 255, so they fit a BYTE.
    h = std::max(h, 1);
    v = std::max(v, 1);
    curve.pointInput = static_cast<BYTE>(h);
    curve.pointOutput = static_cast<BYTE>(v);
}

// After a press or a drag: the table, the graph, the strips and the read-outs follow
// the edited point, which the next drag starts from.
void FineAdjustDialog::ShowEditedCurve(HDC dc, color::ToneCurveWork& curve, int h, int v) {
    engine_->RebuildCurve(current_);
    DrawGraph(dc, false);
    DrawStrips(dc);
    curve.lastInput = static_cast<SHORT>(h);
    curve.lastOutput = static_cast<SHORT>(v);
    ShowPoint(h, v);
    // Releases the DC the mouse handlers obtained, so they must not use it after this call.
    ReleaseDC(Window(), dc);
}

void FineAdjustDialog::OnMouseMove(WPARAM /*keys*/, int x, int y) {
    if (!engine_ || !dragging_) return;
    int h = std::clamp(x - graph_.left, 0, 255);
    int v = std::clamp(graph_.top - y + 255, 0, 255);
    HDC dc = GetDC(Window());
    color::ToneCurveWork& curve = *engine_->Curve(current_);
    EraseCurve(dc, graph_, curve);
    // In a drag from 100 to 120, points 101 to 120 go and 100 moves to 120. The moved point itself
    // stays out of the removed range; with h equal to last only its output changes.
    const int last = curve.lastInput;
    if (CurrentIsMultiPoint()) {
        // Points the drag passes over go; an end point dragged away leaves a
        // copy at the edge, so the curve keeps its points at 0 and 255.
        if (h > last) engine_->RemovePointRange(current_, last + 1, h);
        if (h < last) engine_->RemovePointRange(current_, h, last - 1);
        engine_->MovePoint(current_, last, h, v);
        // lastOutput still holds the output before this move, as ShowEditedCurve updates it later,
        // so the copy keeps the old end value. Dragging back to the edge takes the copy out with
        // the range passed over.
        if (h != last && (last == 0 || last == 255))
            engine_->SetPoint(current_, last, curve.lastOutput);
    } else {
        MoveSinglePoint(curve, h, v);
    }
    ShowEditedCurve(dc, curve, h, v);
}

void FineAdjustDialog::OnLeftButtonUp(WPARAM /*keys*/, int /*x*/, int /*y*/) {
    if (!dragging_) return;
    ReleaseCapture();
    dragging_ = false;
}

}  // namespace luma::ui
