// The Fine Adjust dialog (dialog 125): the tone-curve editor. It shows one
// curve as a 256 x 256 graph over a dotted quarter grid, places and drags
// points with the mouse, switches between one curve for all colours and
// separate red, green and blue curves, and shows four preview strips passed
// through the curves. It works on a copy of the page's curves and hands them
// back on OK.
#pragma once

#include <memory>

#include "color/color_engine.h"
#include "color/tone_curve.h"
#include "resources/lumaui_ids.h"
#include "ui/framework/dialog_base.h"

namespace luma::ui {

class FineAdjustDialog : public framework::DialogBase {
  public:
    explicit FineAdjustDialog(HMODULE module);
    ~FineAdjustDialog() override;

    // Before DoModal: the curves to edit. After DoModal gave 1: the edited ones.
    void SetCurves(const color::ToneCurveSet& curves) { curves_ = curves; }
    const color::ToneCurveSet& Curves() const { return curves_; }

    BOOL ExchangeData(BOOL toValues) override;
    BOOL OnInitDialog() override;
    void OnPaint() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    INT_PTR WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The dialog's own operations, in cursor positions of its client area.
    virtual void OnMouseMove(WPARAM keys, int x, int y);
    virtual void OnLeftButtonDown(WPARAM keys, int x, int y);
    virtual void OnLeftButtonUp(WPARAM keys, int x, int y);

  private:
    void ApplyEnableRules() const;
    void RebuildChannelList();
    void SelectionChanged();
    void RestoreDefaults();
    void DrawGraph(HDC dc, bool filled) const;
    void DrawStrips(HDC dc) const;
    void ShowPoint(int input, int output) const;
    static void MoveSinglePoint(color::ToneCurveWork& curve, int& h, int& v);
    void ShowEditedCurve(HDC dc, color::ToneCurveWork& curve, int h, int v);
    void ClearReadOuts() const;
    void InvalidateViews() const;
    bool CurrentIsMultiPoint() const;

    std::unique_ptr<color::ColorEngine> engine_;
    RECT preview_{};
    BYTE adjust_ = 0;
    BYTE eachColor_ = 0;
    BYTE channel_ = 0;            // always 0..2, whatever the curves came with
    BYTE current_ = color::kAll;  // always 0..3
    WORD currentKind_ = color::MultiPoint;
    RECT graph_{};
    bool dragging_ = false;
    color::ToneCurveSet curves_{};
};

}  // namespace luma::ui
