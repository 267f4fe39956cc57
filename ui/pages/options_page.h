// The Options page (dialog 120): density, sharpness with a user-defined
// coefficient and offset, printing mode, margin cut and multi-cut. Margin
// cut and multi-cut live in the Paper page's cut working copy, which this
// page edits in place; "Custom..." opens the Custom cut dialog.
#pragma once

#include "resources/lumaui_ids.h"
#include "ui/pages/document_page.h"

namespace luma::ui {

class PaperPage;

class OptionsPage : public DocumentPage {
  public:
    explicit OptionsPage(HMODULE module) : DocumentPage(module, ids::options_page::kTemplate) {}

    BOOL OnInitDialog() override;
    BOOL ExchangeData(BOOL toValues) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKillActive() override;
    LRESULT OnApply() override;
    LRESULT OnSetActive() override;

  private:
    void UpdateEnableStates();
    void FillMultiCutList();
    void ChooseMultiCut(int selection);
    void RestoreDefaults();
    SHORT PaperCodeAtIndex() const;

    SHORT density_ = 0;
    SHORT sharpness_ = 0;
    SHORT sharpnessCoefficient_ = 0;
    SHORT sharpnessOffset_ = 0;
    PaperPage* paper_ = nullptr;  // its cut working copy, custom-cut memory and paper index
    SHORT printingMode_ = 0;
    SHORT customIndex_ = -1;
};

}  // namespace luma::ui
