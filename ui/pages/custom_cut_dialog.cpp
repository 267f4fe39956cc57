/*
 * Divides one print into two to four parts by typed widths, turning cumulative cut positions into
 * widths and back. OnInitDialog derives the working widths from the stored positions, ExchangeData
 * moves them between fields and controls and works out the remainder and the allowed ranges, and
 * OnOK checks them and writes the positions. Lengths are tenths of a millimetre. The stored
 * division changes only in SetDivision and OnOK, so leaving the dialog another way keeps it as
 * given.
 */
#include "ui/pages/custom_cut_dialog.h"

#include <algorithm>
#include <array>

#include "platform/controls.h"
#include "settings/cut_tables.h"
#include "ui/framework/format_text.h"
#include "ui/pages/cut_width_text.h"

namespace luma::ui {
namespace {

// The cut tables are the settings' (the host divides the paper with them too).
using settings::kCustomCutLimits;
using settings::kCutPaperLength;
using settings::kCutPaperRows;
using settings::kSmallestCutPart;

using namespace ids::custom_cut_dialog;

constexpr int kLongestWidthText = 255;
constexpr char16_t kRangeFormat[] = u"(%d.%d-%3d.%d)";

// Cut positions the dialog starts from when the number of parts changes, by
// paper (M, L, W, X) and number of cuts.
constexpr std::array<std::array<std::array<SHORT, 3>, 3>, kCutPaperRows> kDefaultPositions{{
    {{{640, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
    {{{510, -1, -1}, {-1, -1, -1}, {-1, -1, -1}}},
    {{{1020, -1, -1}, {763, 1527, -1}, {570, 1140, 1710}}},
    {{{890, -1, -1}, {593, 1187, -1}, {510, 1020, 1530}}},
}};

bool KnownPaper(int paperIndex) { return paperIndex >= 0 && paperIndex < kCutPaperRows; }
// Cuts are one fewer than parts, and the tables are indexed by cuts - 1, so 0 or 4 would read
// outside them.
bool KnownCuts(int cuts) { return cuts >= 1 && cuts <= 3; }

// Sums and differences of lengths are 16-bit, as the record stores them.
SHORT Minus(SHORT a, SHORT b) { return static_cast<SHORT>(a - b); }
SHORT NotNegative(SHORT value) { return value < 0 ? SHORT{0} : value; }

// 1020 gives "(25.0-102.0)". The lower bound is written here as the literals 25 and 0, so a new
// kSmallestCutPart has to be repeated here.
std::u16string RangeText(SHORT upper) {
    return framework::FormatText(kRangeFormat, {25L, 0L, long{upper / 10}, long{upper % 10}});
}

}  // namespace

// Only stores the values for OnInitDialog. maxCuts is held to 1..3, so two parts are always on
// offer; paperIndex is kept as it comes, and the table readers test it each time.
void CustomCutDialog::SetDivision(const settings::CustomCut& division, int paperIndex, int maxCuts,
                                  const std::u16string& paperName) {
    cutCount_ = division.cutCount;
    cutPosition1_ = division.cutPosition1;
    cutPosition2_ = division.cutPosition2;
    cutPosition3_ = division.cutPosition3;
    paperIndex_ = static_cast<SHORT>(paperIndex);
    maxCuts_ = static_cast<SHORT>(std::clamp(maxCuts, 1, 3));
    paperName_ = paperName.substr(0, 19);
}

SHORT CustomCutDialog::Length() const {
    return KnownPaper(paperIndex_) ? kCutPaperLength[static_cast<std::size_t>(paperIndex_)]
                                   : SHORT{0};
}

// Largest cumulative position after part `part` (0-based); -1 lets nothing pass.
SHORT CustomCutDialog::Limit(int cuts, int part) const {
    if (!KnownPaper(paperIndex_) || !KnownCuts(cuts)) return -1;
    return kCustomCutLimits[static_cast<std::size_t>(paperIndex_)]
                           [static_cast<std::size_t>(cuts - 1)][static_cast<std::size_t>(part)];
}

SHORT CustomCutDialog::DefaultPosition(int cuts, int part) const {
    if (!KnownPaper(paperIndex_) || !KnownCuts(cuts)) return -1;
    return kDefaultPositions[static_cast<std::size_t>(paperIndex_)]
                            [static_cast<std::size_t>(cuts - 1)][static_cast<std::size_t>(part)];
}

BOOL CustomCutDialog::OnInitDialog() {
    // A division the dialog cannot show (none, or more cuts than it has
    // buttons for) starts as two parts.
    workCuts_ = KnownCuts(cutCount_) ? cutCount_ : SHORT{1};
    // Each width is the distance between neighbouring positions: 570, 1140 and 1710 give 570 for
    // A, B and C, and D gets the length less 1710.
    const SHORT length = Length();
    widthA_ = cutPosition1_;
    if (workCuts_ == 1) {
        widthB_ = Minus(length, cutPosition1_);
    } else if (workCuts_ == 2) {
        widthB_ = Minus(cutPosition2_, cutPosition1_);
        widthC_ = Minus(length, cutPosition2_);
    } else {
        widthB_ = Minus(cutPosition2_, cutPosition1_);
        widthC_ = Minus(cutPosition3_, cutPosition2_);
        widthD_ = Minus(length, cutPosition3_);
    }
    if (maxCuts_ <= 1) EnableItems({kThreeParts, kFourParts}, false);
    if (maxCuts_ == 2) EnableItem(kFourParts, false);

    CentreOnParent();

    // The three diagrams share the place of the first.
    RECT place{};
    // GetWindowRect gives screen coordinates while MoveWindow wants a child's place in its
    // parent's client area, hence the two conversions.
    if (GetWindowRect(Item(kPictureTwo), &place)) {
        POINT topLeft{place.left, place.top};
        POINT bottomRight{place.right, place.bottom};
        ScreenToClient(Window(), &topLeft);
        ScreenToClient(Window(), &bottomRight);
        for (int picture : {kPictureThree, kPictureFour})
            MoveWindow(Item(picture), topLeft.x, topLeft.y, bottomRight.x - topLeft.x,
                       bottomRight.y - topLeft.y, TRUE);
    }

    SetItemText(kPaperNameText, paperName_);
    SetItemText(kPaperLengthText,
                framework::FormatText(u"%d.%d mm", {long{length / 10}, long{length % 10}}));
    ExchangeData(FALSE);
    return TRUE;
}

// A read-only edit can still be reached with Tab, so WS_TABSTOP goes and comes with editable.
// Enabling is separate: a field showing the remainder is read-only yet not greyed.
void CustomCutDialog::SetEditState(int id, bool editable, bool enabled) const {
    SendItem(id, EM_SETREADONLY, editable ? FALSE : TRUE);
    // Read after EM_SETREADONLY, which changes ES_READONLY in this same style; writing back an
    // earlier copy would undo it.
    LONG style = GetWindowLongW(Item(id), GWL_STYLE);
    style = editable ? (style | static_cast<LONG>(WS_TABSTOP))
                     : (style & ~static_cast<LONG>(WS_TABSTOP));
    SetWindowLongW(Item(id), GWL_STYLE, style);
    EnableItem(id, enabled);
}

// With TRUE the controls are read first; then both directions refresh the whole dialog from the
// fields, so typed text comes back normalised: "102.57" is read as 1025 and shown as "102.5".
BOOL CustomCutDialog::ExchangeData(BOOL toValues) {
    if (toValues) {
        // The button ids must be consecutive: kTwoParts gives 1 cut, kFourParts gives 3. With none
        // checked, workCuts_ stays.
        int checked = framework::FirstCheckedButton(Window(), kTwoParts, kFourParts);
        if (checked != 0) workCuts_ = static_cast<SHORT>(checked - (kTwoParts - 1));
        widthA_ = ParseWidthText(ItemText(kWidthA, kLongestWidthText));
        widthB_ = ParseWidthText(ItemText(kWidthB, kLongestWidthText));
        widthC_ = ParseWidthText(ItemText(kWidthC, kLongestWidthText));
    } else {
        CheckRadioButton(Window(), kTwoParts, kFourParts, (kTwoParts - 1) + workCuts_);
    }

    ShowWindow(Item(kPictureTwo), workCuts_ == 1 ? SW_SHOW : SW_HIDE);
    ShowWindow(Item(kPictureThree), workCuts_ == 2 ? SW_SHOW : SW_HIDE);
    ShowWindow(Item(kPictureFour), workCuts_ == 3 ? SW_SHOW : SW_HIDE);

    // B can be typed from two cuts on and C with three; below that the field shows the remainder,
    // or nothing.
    SetEditState(kWidthB, workCuts_ >= 2, true);
    SetEditState(kWidthC, workCuts_ == 3, workCuts_ >= 2);
    SendItem(kWidthD, EM_SETREADONLY, TRUE);
    EnableItem(kWidthD, workCuts_ == 3);

    // What remains of the paper is shown, not stored: a later read of the
    // part after the last entered one picks it up as that part's width.
    const SHORT length = Length();
    SetItemText(kWidthA, WidthText(widthA_));
    // Taken off step by step and held at 0 each time: with a length of 2000, A 700 and B 600 leave
    // 700 for C, while a typed A of 2500 leaves 0, shown as ".0".
    SHORT rest = NotNegative(Minus(length, widthA_));
    if (workCuts_ == 1) {
        SetItemText(kWidthB, WidthText(rest));
        SetItemText(kWidthC, u"");
        SetItemText(kWidthD, u"");
    } else if (workCuts_ == 2) {
        SetItemText(kWidthB, WidthText(widthB_));
        rest = NotNegative(Minus(rest, widthB_));
        SetItemText(kWidthC, WidthText(rest));
        SetItemText(kWidthD, u"");
    } else {
        SetItemText(kWidthB, WidthText(widthB_));
        rest = NotNegative(Minus(rest, widthB_));
        SetItemText(kWidthC, WidthText(widthC_));
        rest = NotNegative(Minus(rest, widthC_));
        SetItemText(kWidthD, WidthText(rest));
    }

    const SHORT limit1 = Limit(workCuts_, 0);
    const SHORT limit2 = Limit(workCuts_, 1);
    const SHORT limit3 = Limit(workCuts_, 2);
    // The limits are cumulative, so B's upper end is limit2 less A: 1800 less 700 gives 1100. A
    // width that is itself out of range counts as the smallest part here, which keeps the next
    // range at its widest.
    const SHORT a = widthA_ >= kSmallestCutPart && widthA_ <= limit1 ? widthA_ : kSmallestCutPart;
    const SHORT b =
        widthB_ >= kSmallestCutPart && widthB_ <= Minus(limit2, a) ? widthB_ : kSmallestCutPart;
    SetItemText(kRangeA, RangeText(limit1));
    SetItemText(kRangeB, workCuts_ >= 2 ? RangeText(Minus(limit2, a)) : std::u16string());
    SetItemText(kRangeC, workCuts_ == 3 ? RangeText(Minus(Minus(limit3, b), a)) : std::u16string());
    return TRUE;
}

// Compares the count before and after reading the buttons, so clicking the one already checked
// keeps the typed widths. Going to two cuts on the third paper gives positions 763 and 1527, so A
// is 763 and B 764.
void CustomCutDialog::ChangeNumberOfParts() {
    const SHORT before = workCuts_;
    ExchangeData(TRUE);
    if (workCuts_ != before) {
        // Widths typed before are lost: the new number of parts starts from its defaults.
        const SHORT length = Length();
        const SHORT d1 = DefaultPosition(workCuts_, 0);
        const SHORT d2 = DefaultPosition(workCuts_, 1);
        const SHORT d3 = DefaultPosition(workCuts_, 2);
        widthA_ = d1;
        if (workCuts_ == 1) {
            widthB_ = Minus(length, d1);
        } else if (workCuts_ == 2) {
            widthB_ = Minus(d2, d1);
            widthC_ = Minus(length, d2);
        } else {
            widthB_ = Minus(d2, d1);
            widthC_ = Minus(d3, d2);
            widthD_ = Minus(length, d3);
        }
    }
    // Puts the defaults into the edits; without it the next read would bring the old texts back
    // into the widths.
    ExchangeData(FALSE);
}

BOOL CustomCutDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id >= kTwoParts && id <= kFourParts) {
        ChangeNumberOfParts();
    } else if (id >= kWidthA && id <= kWidthC) {
        if (code == EN_KILLFOCUS) ExchangeData(TRUE);
        if (code == EN_SETFOCUS) SendItem(id, EM_SETSEL, 0, -1);
    }
    return DialogBase::OnCommand(wParam, lParam);
}

// Reads again first, since Enter can arrive while an edit still has the focus and its last text is
// unread. The checks run from A onwards because the upper ends of B and C depend on the widths
// before them.
void CustomCutDialog::OnOK() {
    ExchangeData(TRUE);
    const SHORT limit1 = Limit(workCuts_, 0);
    const SHORT limit2 = Limit(workCuts_, 1);
    const SHORT limit3 = Limit(workCuts_, 2);
    const SHORT smallest = kSmallestCutPart;
    int errorAt = 0;
    if (widthA_ < smallest || widthA_ > limit1)
        errorAt = kWidthA;
    else if (workCuts_ >= 2 && (widthB_ < smallest || widthB_ > Minus(limit2, widthA_)))
        errorAt = kWidthB;
    else if (workCuts_ == 3 &&
             (widthC_ < smallest || widthC_ > Minus(Minus(limit3, widthB_), widthA_)))
        errorAt = kWidthC;
    if (errorAt != 0) {
        FocusAndSelectAll(errorAt);
        MessageBeep(MB_ICONQUESTION);
        return;
    }
    cutCount_ = workCuts_;
    cutPosition1_ = widthA_;
    // Widths are summed back to positions: three widths of 570 give 570, 1140 and 1710. Only the
    // first cutCount_ positions rest on checked widths.
    cutPosition2_ = static_cast<SHORT>(widthA_ + widthB_);
    cutPosition3_ = static_cast<SHORT>(widthA_ + widthB_ + widthC_);
    EndDialog(Window(), 1);
}

}  // namespace luma::ui
