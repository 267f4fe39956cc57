// The Colour Adjust page (dialog 127): the colour adjustment switch, gamma,
// brightness and contrast for red, green and blue, each with a slider, an
// edit and a spin, a "Same" box per group that ties green and blue to red,
// and four preview strips passed through the adjustment tables. Buttons open
// the tone-curve editor, restore the defaults and load or save the whole
// colour setting as a colour-adjust file (.lca).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "color/color_adjust.h"
#include "color/color_engine.h"
#include "color/tone_curve.h"
#include "resources/lumaui_ids.h"
#include "ui/pages/document_page.h"

namespace luma::ui {

class ColorAdjustPage : public DocumentPage {
  public:
    explicit ColorAdjustPage(HMODULE module);
    ~ColorAdjustPage() override;

    BOOL OnInitDialog() override;
    BOOL ExchangeData(BOOL toValues) override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKillActive() override;
    LRESULT OnApply() override;
    INT_PTR WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The page's own operations.
    virtual void Defaults();
    virtual void Save();
    // 1 when a file was loaded (the sheet is then told of the change), else 0.
    virtual int Load();

  private:
    enum Group : int { kGamma = 0, kBrightness = 1, kContrast = 2 };

    SHORT& Value(int group, int channel);
    BYTE& Same(int group);
    void ApplyEnableRules() const;
    void SetRow(int group, int channel, int value) const;
    void PropagateSame(int group) const;
    void InvalidatePreview() const;
    void ValuesToEngine();
    void ShowFileError(UINT textId, UINT captionId) const;
    // The file dialog's chosen path, or empty when cancelled.
    std::u16string AskFileName(bool save) const;

    std::unique_ptr<color::ColorEngine> engine_;
    color::ColorAdjust values_{};
    color::ToneCurveSet curves_{};
    RECT preview_{};
};

}  // namespace luma::ui
