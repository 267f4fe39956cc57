/*
 * Edits density, sharpness and printing mode through members of its own, and the margin and
 * multi-cut through state owned by the Paper page. OnInitDialog loads the members from the private
 * record, ExchangeData moves them between members and controls, and OnApply stores them. Cut
 * choices skip that path: they change the Paper page's working copy at the moment of the click,
 * and that page's OnApply writes them. Since the paper may change while this page is hidden,
 * OnSetActive rebuilds the multi-cut list before the enable states are worked out from it.
 */
#include "ui/pages/options_page.h"

#include <algorithm>

#include "platform/controls.h"
#include "settings/cut_tables.h"
#include "ui/pages/custom_cut_dialog.h"
#include "ui/pages/document_sheet.h"
#include "ui/pages/page_tables.h"
#include "ui/pages/paper_page.h"

namespace luma::ui {

using framework::SpinRange;
namespace {

// The cut tables are the settings' (the host divides the paper with them too).
using settings::kCutPaperRows;
using settings::kFirstCustomDivision;
using settings::PresetDivision;

using namespace ids::options_page;

// Position of string 99 in the sharpness list, which is filled only for models with user
// sharpness. Reordering the strings in OnInitDialog would break this match.
constexpr SHORT kUserSharpness = 3;
constexpr SHORT kLargestCoefficient = 31;
constexpr SHORT kLargestOffset = 15;
// With this paper code the margin cut box stays disabled even when no multi-cut is chosen.
constexpr SHORT kPostcard = 296;
// First of three consecutive string ids: the list entry number is added to it, giving 107, 108 and
// 109.
constexpr UINT kNoCutText = 107;
constexpr UINT kCustomText = 110;

}  // namespace

// Looks up the Paper page's current selection, which may not be applied yet, so the record's own
// paper code can differ. Returns 0 without a model or Paper page.
SHORT OptionsPage::PaperCodeAtIndex() const {
    auto model = LoadModel(Record().dmPrivate.modelNumber);
    if (!model || !paper_) return 0;
    return model->PaperCode(static_cast<std::size_t>(paper_->PaperIndex()));
}

BOOL OptionsPage::OnInitDialog() {
    auto& record = Record();
    auto model = LoadModel(record.dmPrivate.modelNumber);
    auto addStrings = [this](int list, std::initializer_list<UINT> ids) {
        // Explicit positions keep the strings in the given order, because the list index itself is
        // the value stored in the record.
        WPARAM position = 0;
        for (UINT id : ids) {
            std::u16string text = LoadText(id);
            SendItem(list, CB_INSERTSTRING, position++, reinterpret_cast<LPARAM>(text.c_str()));
        }
    };
    // A density of -1 marks a model without the setting. ExchangeData and OnApply test the record
    // for it and leave it alone, so the mark survives even after RestoreDefaults sets density_ to
    // 0.
    if (model && !model->OffersDensity()) {
        record.dmPrivate.density = -1;
        EnableItem(kDensityList, false);
    }
    addStrings(kDensityList, {112, 113});
    density_ = record.dmPrivate.density;

    const bool userSharpness = model && model->OffersUserSharpness();
    if (userSharpness)
        addStrings(kSharpnessList, {96, 97, 98, 99});
    else
        addStrings(kSharpnessList, {96, 97, 98});
    sharpness_ = record.dmPrivate.sharpness;
    if (userSharpness) {
        SendItem(kCoefficientSpin, UDM_SETRANGE, 0, SpinRange(0, kLargestCoefficient));
        sharpnessCoefficient_ = record.dmPrivate.sharpnessCoefficient;
        SendItem(kOffsetSpin, UDM_SETRANGE, 0, SpinRange(0, kLargestOffset));
        sharpnessOffset_ = record.dmPrivate.sharpnessOffset;
    }
    addStrings(kPrintingModeList, {115, 116});
    printingMode_ = record.dmPrivate.printingMode;

    // Must be fetched before UpdateEnableStates, which reads the cuts through it. The multi-cut
    // list is filled later, in OnSetActive, so the margin cut box gets its final state there.
    paper_ = Sheet().Paper();
    if (model && !model->OffersMarginCut()) EnableItem(kMarginCut, false);
    UpdateEnableStates();
    return TRUE;
}

BOOL OptionsPage::ExchangeData(BOOL toValues) {
    const auto& record = Record();
    // A list without a selection (a value the record should not hold) keeps the value.
    auto selection = [this](int list, SHORT& value) {
        auto chosen = static_cast<int>(SendItem(list, CB_GETCURSEL));
        if (chosen >= 0) value = static_cast<SHORT>(chosen);
    };
    if (toValues) {
        // The list shows entry 0 when density is not offered; reading that back would turn the -1
        // in density_ into a real choice.
        if (record.dmPrivate.density != -1) selection(kDensityList, density_);
        selection(kSharpnessList, sharpness_);
        sharpnessCoefficient_ = static_cast<SHORT>(ItemInt(kCoefficientEdit));
        sharpnessOffset_ = static_cast<SHORT>(ItemInt(kOffsetEdit));
        selection(kPrintingModeList, printingMode_);
    } else {
        QuietScope quiet(*this);
        SendItem(kDensityList, CB_SETCURSEL,
                 static_cast<WPARAM>(record.dmPrivate.density == -1 ? 0 : density_));
        SendItem(kSharpnessList, CB_SETCURSEL, static_cast<WPARAM>(sharpness_));
        SendItem(kCoefficientSpin, UDM_SETPOS, 0, MAKELONG(sharpnessCoefficient_, 0));
        SendItem(kOffsetSpin, UDM_SETPOS, 0, MAKELONG(sharpnessOffset_, 0));
        if (record.dmPrivate.marginCut != -1 && paper_)
            CheckItem(kMarginCut, paper_->Cuts().marginCut == 1);
        SendItem(kPrintingModeList, CB_SETCURSEL, static_cast<WPARAM>(printingMode_));
    }
    UpdateEnableStates();
    return TRUE;
}

// Does more than enabling: for a sharpness other than the user-defined one it also clears the
// coefficient and offset. A coefficient of 12 is lost when the user picks entry 1, and returning
// to entry 3 starts from 0. A read-only sheet returns before this, so its values stay as loaded.
void OptionsPage::UpdateEnableStates() {
    if (!MayModify()) {
        EnableItems({kDensityLabel, kDensityList, kSharpnessLabel, kSharpnessList, kCoefficientEdit,
                     kCoefficientSpin, kCoefficientLabel, kOffsetEdit, kOffsetSpin, kOffsetLabel,
                     kPrintingModeLabel, kPrintingModeList, kMarginCut, kMultiCutLabel,
                     kMultiCutList, kDefaultsButton},
                    false);
        return;
    }
    const std::initializer_list<int> userControls{kCoefficientEdit,  kCoefficientSpin,
                                                  kCoefficientLabel, kOffsetEdit,
                                                  kOffsetSpin,       kOffsetLabel};
    if (sharpness_ == kUserSharpness) {
        EnableItems(userControls, true);
    } else {
        sharpnessCoefficient_ = 0;
        sharpnessOffset_ = 0;
        QuietScope quiet(*this);
        SendItem(kCoefficientSpin, UDM_SETPOS, 0, MAKELONG(0, 0));
        SendItem(kOffsetSpin, UDM_SETPOS, 0, MAKELONG(0, 0));
        EnableItems(userControls, false);
    }
    // With -1 the model has no margin cut, and the box keeps the disabled state set in
    // OnInitDialog.
    if (!paper_ || paper_->Cuts().marginCut == -1) return;
    // The margin cut is a free choice only while entry 0 is selected, since ChooseMultiCut forces
    // it on for other entries. An empty list answers -1, which disables the box as well.
    bool noCut = SendItem(kMultiCutList, CB_GETCURSEL) == 0;
    EnableItem(kMarginCut, noCut && PaperCodeAtIndex() != kPostcard);
}

LRESULT OptionsPage::OnSetActive() {
    if (paper_ && paper_->Cuts().marginCut != -1)
        CheckItem(kMarginCut, paper_->Cuts().marginCut == 1);
    FillMultiCutList();
    UpdateEnableStates();
    return 0;
}

// Builds the list for the selected paper: the no-cut entry, up to two presets, then the custom
// entry if the paper allows custom cuts. With two presets and a custom limit above 0, strings 107
// to 110 take positions 0 to 3 and customIndex_ becomes 3. Without a paper record just entry 0
// remains.
void OptionsPage::FillMultiCutList() {
    if (!paper_) return;
    auto paper = LoadModelPaper(Record().dmPrivate.modelNumber, paper_->PaperIndex());
    SendItem(kMultiCutList, CB_RESETCONTENT);
    // The upper bound of 2 keeps the preset text ids from running into kCustomText.
    const int presets = paper ? std::clamp<int>(paper->PresetCutCount(), 0, 2) : 0;
    WPARAM position = 0;
    for (int entry = 0; entry <= presets; ++entry) {
        std::u16string text = LoadText(kNoCutText + static_cast<UINT>(entry));
        SendItem(kMultiCutList, CB_INSERTSTRING, position++,
                 reinterpret_cast<LPARAM>(text.c_str()));
    }
    // Cleared first because the previous paper may have had a custom entry. ChooseMultiCut refuses
    // negative selections, so -1 matches nothing.
    customIndex_ = -1;
    if (paper && paper->CustomCutLimit() > 0) {
        std::u16string text = LoadText(kCustomText);
        customIndex_ = static_cast<SHORT>(position);
        SendItem(kMultiCutList, CB_INSERTSTRING, position++,
                 reinterpret_cast<LPARAM>(text.c_str()));
    }
    SHORT chosen = paper_->Cuts().multiCutSelection;
    // A negative selection stands for a custom division and holds its negated cut count, for
    // example -2 for two cuts. It is shown at presets + 1, where the custom entry was inserted.
    SendItem(kMultiCutList, CB_SETCURSEL, static_cast<WPARAM>(chosen >= 0 ? chosen : presets + 1));
}

// Turns a list entry into cut count and positions in the Paper page's working copy. Presets store
// their list index, custom divisions the negated cut count, and the sign is what
// PaperPage::OnInitDialog uses to tell them apart.
void OptionsPage::ChooseMultiCut(int selection) {
    if (!paper_ || selection < 0) return;
    auto& cuts = paper_->Cuts();
    const int paperIndex = paper_->PaperIndex();
    auto paper = LoadModelPaper(Record().dmPrivate.modelNumber, paperIndex);
    if (selection == customIndex_) {
        auto& memory = paper_->CustomMemory();
        // A count of 0 means no custom division is remembered, so the dialog starts from the
        // table's proposal for this paper. The index is checked against the table's rows before it
        // is used.
        if (memory.cutCount == 0 && paperIndex >= 0 && paperIndex < kCutPaperRows) {
            const auto& first = kFirstCustomDivision[static_cast<std::size_t>(paperIndex)];
            memory = {first.cutCount, first.positions[0], first.positions[1], first.positions[2]};
        }
        CustomCutDialog dialog(nullptr);
        dialog.SetDivision(memory, paperIndex, paper ? paper->CustomCutLimit() : 1,
                           paper ? PaperName(paper->Code()) : std::u16string());
        if (dialog.DoModal(Window()) == 1) memory = dialog.Division();
        // Cancel too selects the remembered custom division.
        cuts.multiCutSelection = static_cast<SHORT>(-memory.cutCount);
        cuts.cutCount = memory.cutCount;
        cuts.cutPosition1 = memory.cutPosition1;
        cuts.cutPosition2 = memory.cutPosition2;
        cuts.cutPosition3 = memory.cutPosition3;
    } else {
        cuts.multiCutSelection = static_cast<SHORT>(selection);
        // Entry 0 asks for no preset, so the count and positions are zeroed below.
        auto preset = selection > 0 && paper
                          ? PresetDivision(paperIndex, paper->PresetCutCount(), selection)
                          : std::nullopt;
        if (preset) {
            cuts.cutCount = preset->cutCount;
            cuts.cutPosition1 = preset->positions[0];
            cuts.cutPosition2 = preset->positions[1];
            cuts.cutPosition3 = preset->positions[2];
        } else {
            cuts.cutCount = cuts.cutPosition1 = cuts.cutPosition2 = cuts.cutPosition3 = 0;
        }
    }
    // A multi-cut implies the margin cut. Returning to entry 0 does not clear it, but enables the
    // box again unless the paper is kPostcard.
    if (selection != 0 && cuts.marginCut != -1) {
        cuts.marginCut = 1;
        CheckItem(kMarginCut, true);
    }
    UpdateEnableStates();
}

// Changes members and the working copy; the record waits for OnApply. The list is refilled before
// ExchangeData, whose closing UpdateEnableStates reads its selection. That call also zeroes
// coefficient and offset, because sharpness 1 is not the user-defined one.
void OptionsPage::RestoreDefaults() {
    density_ = 0;
    sharpness_ = 1;
    printingMode_ = 0;
    if (paper_) {
        auto& cuts = paper_->Cuts();
        if (cuts.marginCut != -1) cuts.marginCut = 1;
        cuts.cutCount = cuts.cutPosition1 = cuts.cutPosition2 = cuts.cutPosition3 = 0;
        cuts.multiCutSelection = 0;
        paper_->CustomMemory().cutCount = 0;
    }
    FillMultiCutList();
    ExchangeData(FALSE);
}

BOOL OptionsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    bool handled = true;
    // No other control depends on these two lists, so marking the page as changed is enough here.
    if ((id == kDensityList || id == kPrintingModeList) && code == CBN_SELCHANGE) {
    } else if (id == kSharpnessList && code == CBN_SELCHANGE) {
        // Read at once, because the coefficient and offset controls follow the chosen sharpness.
        ExchangeData(TRUE);
    } else if (id == kMarginCut && code == BN_CLICKED) {
        // ExchangeData does not read this box back, so the click itself has to store the state.
        if (paper_) paper_->Cuts().marginCut = IsChecked(kMarginCut) ? 1 : 0;
    } else if (id == kMultiCutList && code == CBN_SELCHANGE) {
        ChooseMultiCut(static_cast<int>(SendItem(kMultiCutList, CB_GETCURSEL)));
    } else if (id == kDefaultsButton && code == BN_CLICKED) {
        RestoreDefaults();
    } else if ((id == kCoefficientEdit || id == kOffsetEdit) && code == EN_CHANGE) {
    } else {
        handled = false;
    }
    if (!handled) return DocumentPage::OnCommand(wParam, lParam);
    NotifyChanged();
    return TRUE;
}

// Returning TRUE keeps the user on the page. A value out of range is moved to the nearest limit
// and focused, so 40 becomes 31 for the coefficient. The offset is checked only once the
// coefficient passes, so with two bad values each attempt to leave corrects one.
LRESULT OptionsPage::OnKillActive() {
    int errorAt = 0;
    const int coefficient = ItemInt(kCoefficientEdit);
    if (coefficient < 0 || coefficient > kLargestCoefficient) {
        SendItem(kCoefficientSpin, UDM_SETPOS, 0,
                 MAKELONG(coefficient < 0 ? 0 : kLargestCoefficient, 0));
        errorAt = kCoefficientEdit;
    } else {
        const int offset = ItemInt(kOffsetEdit);
        if (offset < 0 || offset > kLargestOffset) {
            SendItem(kOffsetSpin, UDM_SETPOS, 0, MAKELONG(offset < 0 ? 0 : kLargestOffset, 0));
            errorAt = kOffsetEdit;
        }
    }
    if (errorAt == 0) return FALSE;
    FocusAndSelectAll(errorAt);
    MessageBeep(MB_ICONQUESTION);
    return TRUE;
}

LRESULT OptionsPage::OnApply() {
    auto& record = Record().dmPrivate;
    // Tests the record rather than density_, which RestoreDefaults may have set to 0 for a model
    // without density.
    if (record.density != -1) record.density = density_;
    record.sharpness = sharpness_;
    record.sharpnessCoefficient = sharpnessCoefficient_;
    record.sharpnessOffset = sharpnessOffset_;
    record.printingMode = printingMode_;
    ReportApplied();
    return 0;
}

}  // namespace luma::ui
