// The Paper page (dialog 110): paper, pixel read-out, orientation, copies
// with continuous printing, scaling, and the About button. It also keeps the
// sheet's working copy of the cut settings, because a change of paper resets
// them; the Options page edits that copy and this page writes it back.
#pragma once

#include <string>

#include "resources/lumaui_ids.h"
#include "settings/cut_settings.h"
#include "ui/pages/document_page.h"

namespace luma::ui {

class PaperPage : public DocumentPage {
  public:
    explicit PaperPage(HMODULE module) : DocumentPage(module, ids::paper_page::kTemplate) {}

    BOOL OnInitDialog() override;
    BOOL ExchangeData(BOOL toValues) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKillActive() override;
    LRESULT OnApply() override;

    // Shared with the Options page, which edits them in place.
    SHORT PaperIndex() const { return paperIndex_; }
    settings::CutSettings& Cuts() { return cuts_; }
    settings::CustomCut& CustomMemory() { return customCut_; }

  private:
    void ShowPixelReadOut() const;
    void UpdateEnableStates() const;
    void ResetCuts();
    SHORT MaximumCopies() const;

    settings::CutSettings cuts_{};
    SHORT paperIndex_ = 0;
    settings::CustomCut customCut_{};
    SHORT previousPaperIndex_ = 0;
    SHORT scale_ = 0;
    SHORT copies_ = 0;
    SHORT continuousPrint_ = 0;
    std::u16string pixelTemplate_;
    bool landscape_ = false;
};

}  // namespace luma::ui
