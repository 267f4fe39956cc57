/*
 * Runs the paper, scaling, orientation and copies controls and holds the cut settings for the
 * whole sheet. OnInitDialog fills the members from the record, ExchangeData moves them to and from
 * the controls, OnKillActive checks the numbers and OnApply writes the record. A new paper resets
 * the cuts, which the Options page picks up when it is next activated. Cuts edited there need no
 * transfer, because they already sit in cuts_ when OnApply runs.
 */
#include "ui/pages/paper_page.h"

#include "platform/controls.h"
#include "ui/framework/format_text.h"
#include "ui/pages/about_box.h"
#include "ui/pages/document_sheet.h"
#include "ui/pages/page_tables.h"

namespace luma::ui {

using framework::SpinRange;
namespace {

using namespace ids::paper_page;

// Four characters cover the largest scale and keep typed numbers at 9999 or below, which fits the
// SHORT members.
constexpr int kEditLimit = 4;
constexpr SHORT kSmallestScale = 25;
constexpr SHORT kLargestScale = 400;
constexpr int kPixelTemplateLength = 64;
constexpr int kRangeTemplateLength = 64;

// The count is compared as an unsigned number, so negative text is out of range.
bool InRange(int value, int lowest, int highest) {
    // For example -1 becomes 4294967295, which is above any upper limit used here, so one
    // comparison rejects it.
    auto v = static_cast<unsigned>(value);
    return v >= static_cast<unsigned>(lowest) && v <= static_cast<unsigned>(highest);
}

}  // namespace

// Without a model record a single copy is allowed, the same fallback OnInitDialog uses for the
// spin range.
SHORT PaperPage::MaximumCopies() const {
    auto model = LoadModel(Record().dmPrivate.modelNumber);
    return model ? model->MaxCopies() : 1;
}

BOOL PaperPage::OnInitDialog() {
    auto& record = Record();
    SendItem(kCopiesEdit, EM_LIMITTEXT, kEditLimit);
    SendItem(kScalingEdit, EM_LIMITTEXT, kEditLimit);

    auto model = LoadModel(record.dmPrivate.modelNumber);
    paperIndex_ = 0;  // a paper that is none of the model's selects the first
    std::size_t papers = model ? model->PaperCount() : 0;
    for (std::size_t i = 0; i < papers; ++i) {
        SHORT code = model->PaperCode(i);
        std::u16string name = PaperName(code);
        // List positions equal the model's paper indices, which lets paperIndex_ serve both as
        // list selection and as index into the model's papers.
        SendItem(kPaperList, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(name.c_str()));
        if (code == record.dmPublic.dmPaperSize) paperIndex_ = static_cast<SHORT>(i);
    }

    SendItem(kScalingSpin, UDM_SETRANGE, 0, SpinRange(kSmallestScale, kLargestScale));
    scale_ = record.dmPublic.dmScale;
    landscape_ = record.dmPublic.dmOrientation == DMORIENT_LANDSCAPE;

    SHORT maxCopies = model ? model->MaxCopies() : 1;
    SendItem(kCopiesSpin, UDM_SETRANGE, 0, SpinRange(1, maxCopies));
    // The control's initial text is the format template, so it is read before the formatted range
    // replaces it.
    SetItemText(kCopiesRange, framework::FormatText(ItemText(kCopiesRange, kRangeTemplateLength),
                                                    {long{maxCopies}}));
    copies_ = record.dmPublic.dmCopies;

    // Saved because ShowPixelReadOut overwrites the control; later read-outs need the placeholders
    // again.
    pixelTemplate_ = ItemText(kPixelReadOut, kPixelTemplateLength);
    continuousPrint_ = record.dmPrivate.continuousPrint;

    // Must come before the cuts are read, so that the working copy is formed from the corrected
    // record.
    if (model && !model->OffersMarginCut()) record.dmPrivate.marginCut = -1;
    cuts_ = settings::ReadCutSettings(record.dmPrivate);
    // A negative selection marks a custom division, which is remembered so that the custom dialog
    // reopens with it. Otherwise the count of 0 says that nothing is remembered.
    if (cuts_.multiCutSelection < 0)
        customCut_ = {cuts_.cutCount, cuts_.cutPosition1, cuts_.cutPosition2, cuts_.cutPosition3};
    else
        customCut_.cutCount = 0;
    previousPaperIndex_ = paperIndex_;

    UpdateEnableStates();
    return TRUE;
}

BOOL PaperPage::ExchangeData(BOOL toValues) {
    if (toValues) {
        auto selection = static_cast<int>(SendItem(kPaperList, CB_GETCURSEL));
        // A list without a selection returns -1, and the previous index is kept.
        if (selection >= 0) paperIndex_ = static_cast<SHORT>(selection);
        scale_ = static_cast<SHORT>(ItemInt(kScalingEdit));
        landscape_ = !IsChecked(kPortrait);
        copies_ = static_cast<SHORT>(ItemInt(kCopiesEdit));
        continuousPrint_ = IsChecked(kContinuousPrint) ? 1 : 0;
    } else {
        SendItem(kPaperList, CB_SETCURSEL, static_cast<WPARAM>(paperIndex_));
        SendItem(kScalingSpin, UDM_SETPOS, 0, MAKELONG(scale_, 0));
        CheckRadioButton(Window(), kPortrait, kLandscape, landscape_ ? kLandscape : kPortrait);
        SendItem(kCopiesSpin, UDM_SETPOS, 0, MAKELONG(copies_, 0));
        CheckItem(kContinuousPrint, continuousPrint_ != 0);
    }
    // Runs in both directions and after the transfer, since the read-out depends on paperIndex_
    // and the copies controls on continuousPrint_.
    ShowPixelReadOut();
    UpdateEnableStates();
    return TRUE;
}

void PaperPage::ShowPixelReadOut() const {
    auto paper = LoadModelPaper(Record().dmPrivate.modelNumber, paperIndex_);
    // Without a paper record or entry the previous text stays in place.
    if (!paper || paper->EntryCount() == 0) return;
    auto entry = paper->Entry(0);
    // Pixel length first, then pixel width, whatever the orientation.
    SetItemText(kPixelReadOut, framework::FormatText(pixelTemplate_, {long{entry.heightDots},
                                                                      long{entry.widthDots}}));
}

void PaperPage::UpdateEnableStates() const {
    if (!MayModify()) {
        // Continuous print too: a box that could be ticked would light Apply
        // for a setting that may not change. The About button stays.
        EnableItems({kPaperLabel, kPaperList, kPixelsLabel, kPixelReadOut, kResolutionLabel,
                     kResolutionText, kOrientationLabel, kPortrait, kLandscape, kCopiesLabel,
                     kCopiesEdit, kCopiesSpin, kContinuousPrint, kCopiesRange, kScalingLabel,
                     kScalingEdit, kScalingSpin, kPercentLabel, kScalingRange},
                    false);
        return;
    }
    EnableItems({kCopiesEdit, kCopiesSpin}, continuousPrint_ == 0);
}

// Cut positions belong to one paper, so a new paper starts with no multi-cut and the margin cut
// on; a margin cut of -1 stays, as the model has none. Recording the index here makes a repeated
// choice of the same paper harmless to cuts made since.
void PaperPage::ResetCuts() {
    if (cuts_.marginCut != -1) cuts_.marginCut = 1;
    cuts_.cutCount = cuts_.cutPosition1 = cuts_.cutPosition2 = cuts_.cutPosition3 = 0;
    cuts_.multiCutSelection = 0;
    customCut_.cutCount = 0;
    previousPaperIndex_ = paperIndex_;
}

BOOL PaperPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kPaperList && code == CBN_SELCHANGE) {
        // Brings paperIndex_ up to date before it is compared below. Going from index 0 to 2
        // resets the cuts, while picking 2 again leaves them.
        ExchangeData(TRUE);
        NotifyChanged();
        if (paperIndex_ != previousPaperIndex_) ResetCuts();
        return TRUE;
    }
    if ((id == kPortrait || id == kLandscape) && code == BN_CLICKED) {
        NotifyChanged();
        return TRUE;
    }
    if ((id == kCopiesEdit || id == kScalingEdit) && code == EN_CHANGE) {
        NotifyChanged();
        return TRUE;
    }
    if (id == kContinuousPrint && code == BN_CLICKED) {
        ExchangeData(TRUE);  // the copies controls follow the box
        NotifyChanged();
        return TRUE;
    }
    if (id == kAboutButton) {
        AboutBox about(nullptr);
        about.DoModal(Window());
        return TRUE;
    }
    return DocumentPage::OnCommand(wParam, lParam);
}

// Returning TRUE keeps the user on the page. Bad values are focused but not corrected, except the
// count under continuous print. Both fields are checked, so if both fail the focus ends on the
// scaling, which is checked last.
LRESULT PaperPage::OnKillActive() {
    bool error = false;
    const int copies = ItemInt(kCopiesEdit);
    if (!InRange(copies, 1, MaximumCopies())) {
        // The member is current here, because a click on the box runs ExchangeData at once.
        if (continuousPrint_) {
            // A continuous print needs no count: it silently becomes 1.
            copies_ = 1;
            SendItem(kCopiesSpin, UDM_SETPOS, 0, MAKELONG(1, 0));
        } else {
            error = true;
            FocusAndSelectAll(kCopiesEdit);
        }
    }
    if (!InRange(ItemInt(kScalingEdit), kSmallestScale, kLargestScale)) {
        error = true;
        FocusAndSelectAll(kScalingEdit);
    }
    if (!error) return FALSE;
    MessageBeep(MB_ICONQUESTION);
    return TRUE;
}

LRESULT PaperPage::OnApply() {
    auto& record = Record();
    record.dmPublic.dmScale = scale_;
    record.dmPublic.dmCopies = copies_;
    record.dmPrivate.continuousPrint = continuousPrint_;
    auto model = LoadModel(record.dmPrivate.modelNumber);
    // Both paper fields change together, and only if the index lies in the model's list and the
    // paper record loads. Otherwise the record keeps its former paper.
    if (model && paperIndex_ >= 0 && static_cast<std::size_t>(paperIndex_) < model->PaperCount()) {
        SHORT code = model->PaperCode(static_cast<std::size_t>(paperIndex_));
        if (auto paper = LoadPaper(code)) {
            record.dmPrivate.paperCode = code;
            record.dmPublic.dmPaperSize = paper->Code();
        }
    }
    record.dmPublic.dmOrientation = landscape_ ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // A copy, so that the override below does not alter the working copy that the Options page
    // shares.
    settings::CutSettings cuts = cuts_;
    if (record.dmPrivate.marginCut == -1) cuts.marginCut = -1;  // not offered: stays so
    settings::WriteCutSettings(record.dmPrivate, cuts);
    ReportApplied();
    return 0;
}

}  // namespace luma::ui
