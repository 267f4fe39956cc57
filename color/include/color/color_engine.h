// The colour engine: four tone curves and three adjustment tables built from
// the stored colour settings, applied to 24-bit bitmaps. Every user creates
// its own engine (the rendering plug-in one per band, each colour dialog one
// for its lifetime); an engine keeps copies only and is used by one thread.
#pragma once

#include <memory>
#include <optional>

#include "color/adjust_tables.h"
#include "color/color_adjust.h"
#include "color/gamma_table.h"
#include "color/tone_curve.h"
#include "color/tone_curve_work.h"
#include "platform/bitmap.h"
#include "platform/types.h"

namespace luma::color {

// The curve half of the engine: the set's three header bytes and the four
// working curves, Red, Green, Blue, All.
struct CurveBlock {
    BYTE adjust;
    BYTE eachColor;
    BYTE channel;
    ToneCurveWork curves[kCurveCount];
};

class ColorEngine {
  public:
    // Both blocks zero-filled; null when the memory cannot be obtained.
    static std::unique_ptr<ColorEngine> Create();
    ~ColorEngine();
    ColorEngine(const ColorEngine&) = delete;
    ColorEngine& operator=(const ColorEngine&) = delete;

    // --- tone curves -------------------------------------------------------
    void LoadCurves(const ToneCurveSet& set);
    void StoreCurves(ToneCurveSet& set) const;
    void RebuildCurve(int channel);
    // Through the curves when the curve switch is on. Pixels at `pixels`, or
    // behind the header when it is null.
    void ApplyCurves(const BITMAPINFOHEADER* header, void* pixels) const;

    // Editing changes points only; RebuildCurve brings the table up to date.
    // Out-of-range channels, inputs and outputs change nothing.
    //
    // Sets the output of the point at `input`, or inserts the point. A curve
    // that already holds 255 points takes no new point (a 256th could not be
    // counted in the stored byte): it stays as it is and the result is false.
    bool SetPoint(int channel, int input, int output);
    void RemovePoint(int channel, int input);
    void RemovePointRange(int channel, int firstInput, int lastInput);
    void MovePoint(int channel, int oldInput, int newInput, int newOutput);
    // Index of the last point whose input is below `input`.
    std::optional<int> LeftNeighbour(int channel, int input) const;
    static void ResetToneCurve(ToneCurve& curve) { luma::color::ResetToneCurve(curve); }

    // --- adjustment tables -------------------------------------------------
    void SetColorAdjust(const ColorAdjust& adjust, const GammaTableSource& gamma);
    void GetColorAdjust(ColorAdjust& adjust) const;
    void BuildAdjustTables(const GammaTableSource& gamma);
    // Through the tables when the adjustment switch is on.
    void ApplyAdjustTables(const BITMAPINFOHEADER* header, void* pixels) const;

    // Both halves in one walk of the bitmap: the adjustment tables first, then
    // the curves, each only when its switch is on. The bytes come out exactly
    // as from ApplyAdjustTables followed by ApplyCurves.
    void ApplyAdjustAndCurves(const BITMAPINFOHEADER* header, void* pixels) const;

    // The per-channel tables that ApplyAdjustAndCurves passes every byte
    // through, for a caller that walks its bitmap itself (MapBitmap24 walks
    // one). False, with identity tables, when both switches are off.
    bool CombinedTables(BYTE (&blue)[256], BYTE (&green)[256], BYTE (&red)[256]) const;

    // --- state for the dialogs ---------------------------------------------
    CurveBlock& Curves() { return *curves_; }
    const CurveBlock& Curves() const { return *curves_; }
    ToneCurveWork* Curve(int channel);
    const ToneCurveWork* Curve(int channel) const;
    AdjustTables& Tables() { return *tables_; }
    const AdjustTables& Tables() const { return *tables_; }

  private:
    ColorEngine(std::unique_ptr<CurveBlock> curves, std::unique_ptr<AdjustTables> tables);

    // The curve tables that red, green and blue go through (the All curve
    // three times unless eachColor is set).
    void CurveTables(const BYTE*& blue, const BYTE*& green, const BYTE*& red) const;

    std::unique_ptr<CurveBlock> curves_;
    std::unique_ptr<AdjustTables> tables_;
};

}  // namespace luma::color
