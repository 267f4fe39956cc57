// The Custom cut dialog (dialog 114): one print divided into two, three or
// four parts by the widths of the parts in millimetres with one decimal; the
// last part is what remains of the paper. It takes and gives cumulative cut
// positions, the form the settings record stores.
#pragma once

#include <string>

#include "resources/lumaui_ids.h"
#include "settings/cut_settings.h"
#include "ui/framework/dialog_base.h"

namespace luma::ui {

class CustomCutDialog : public framework::DialogBase {
  public:
    explicit CustomCutDialog(HMODULE module)
        : DialogBase(module, ids::custom_cut_dialog::kTemplate) {}

    // Before DoModal: the division to start from, the paper's position in the
    // model's list (0 M .. 3 X), its largest number of cuts and its name.
    void SetDivision(const settings::CustomCut& division, int paperIndex, int maxCuts,
                     const std::u16string& paperName);
    // After DoModal gave 1: the chosen division.
    settings::CustomCut Division() const {
        return {cutCount_, cutPosition1_, cutPosition2_, cutPosition3_};
    }

    BOOL OnInitDialog() override;
    BOOL ExchangeData(BOOL toValues) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;

  private:
    void ChangeNumberOfParts();
    void SetEditState(int id, bool editable, bool enabled) const;
    SHORT Length() const;
    SHORT Limit(int cuts, int part) const;
    SHORT DefaultPosition(int cuts, int part) const;

    SHORT cutCount_ = 1;
    SHORT cutPosition1_ = 0;
    SHORT cutPosition2_ = 0;
    SHORT cutPosition3_ = 0;
    SHORT paperIndex_ = 0;
    SHORT maxCuts_ = 1;
    std::u16string paperName_;
    SHORT workCuts_ = 1;
    SHORT widthA_ = 0;
    SHORT widthB_ = 0;
    SHORT widthC_ = 0;
    SHORT widthD_ = 0;
};

}  // namespace luma::ui
