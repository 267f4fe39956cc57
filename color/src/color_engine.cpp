/*
 * Keeps the working curves and the adjustment tables, and maps 24-bit bitmaps through them in
 * place. Loading curves or setting adjustments copies the stored values in and rebuilds the
 * 256-byte tables at once, so applying is only a lookup per byte. A fresh engine is all zero,
 * switches included, so its apply methods leave pixels alone until settings with a switch on are
 * loaded. Point edits reach a curve's table only through RebuildCurve.
 */
#include "color/color_engine.h"

#include <cstring>
#include <new>

#include "color/adjust_tables_build.h"
#include "color/bitmap24.h"
#include "color/curve_table.h"

namespace luma::color {

std::unique_ptr<ColorEngine> ColorEngine::Create() {
    // Value-initialised blocks are zero-filled, as the engine's users expect
    // of a fresh engine before anything is loaded.
    std::unique_ptr<CurveBlock> curves(new (std::nothrow) CurveBlock());
    // Both allocations report failure as null instead of throwing, so one test covers them;
    // whichever block did succeed is freed by its owner on return.
    std::unique_ptr<AdjustTables> tables(new (std::nothrow) AdjustTables());
    if (!curves || !tables) {
        return nullptr;
    }
    // A failed allocation here also yields null, and the two blocks are still released by their
    // unique_ptr owners.
    std::unique_ptr<ColorEngine> engine(new (std::nothrow)
                                            ColorEngine(std::move(curves), std::move(tables)));
    return engine;
}

ColorEngine::ColorEngine(std::unique_ptr<CurveBlock> curves, std::unique_ptr<AdjustTables> tables)
    : curves_(std::move(curves)), tables_(std::move(tables)) {}

ColorEngine::~ColorEngine() = default;

// The pointer leads into the engine's own block, so writes through it change the live curve.
// Channels outside 0..3 give null, which the callers test instead of checking the range
// themselves.
ToneCurveWork* ColorEngine::Curve(int channel) {
    if (channel < 0 || channel >= kCurveCount) {
        return nullptr;
    }
    return &curves_->curves[channel];
}

const ToneCurveWork* ColorEngine::Curve(int channel) const {
    if (channel < 0 || channel >= kCurveCount) {
        return nullptr;
    }
    return &curves_->curves[channel];
}

// Only the stored fields are copied. Table and coefficients are derived from them, so each curve
// is rebuilt before returning, including curves the current eachColor setting does not use.
void ColorEngine::LoadCurves(const ToneCurveSet& set) {
    curves_->adjust = set.adjust;
    curves_->eachColor = set.eachColor;
    curves_->channel = set.channel;
    for (int k = 0; k < kCurveCount; ++k) {
        const ToneCurve& stored = set.curves[k];
        ToneCurveWork& work = curves_->curves[k];
        work.kind = stored.kind;
        work.pointInput = stored.pointInput;
        work.pointOutput = stored.pointOutput;
        work.count = stored.count;
        std::memcpy(work.inputs, stored.inputs, sizeof work.inputs);
        std::memcpy(work.outputs, stored.outputs, sizeof work.outputs);
        work.lastInput = 0;
        work.lastOutput = 0;
    }
    for (ToneCurveWork& work : curves_->curves) {
        BuildCurveTable(work);
    }
}

// The reverse of LoadCurves. The tables and coefficients are left out because the stored form has
// no room for them and LoadCurves computes them again.
void ColorEngine::StoreCurves(ToneCurveSet& set) const {
    set.adjust = curves_->adjust;
    set.eachColor = curves_->eachColor;
    set.channel = curves_->channel;
    for (int k = 0; k < kCurveCount; ++k) {
        const ToneCurveWork& work = curves_->curves[k];
        ToneCurve& stored = set.curves[k];
        stored.kind = work.kind;
        stored.pointInput = work.pointInput;
        stored.pointOutput = work.pointOutput;
        stored.count = work.count;
        std::memcpy(stored.inputs, work.inputs, sizeof stored.inputs);
        std::memcpy(stored.outputs, work.outputs, sizeof stored.outputs);
    }
}

// Call this after SetPoint, RemovePoint, RemovePointRange or MovePoint: those change the points
// only, and the table keeps its old entries until now. A channel out of range is ignored.
void ColorEngine::RebuildCurve(int channel) {
    if (ToneCurveWork* curve = Curve(channel)) {
        BuildCurveTable(*curve);
    }
}

// Hands out pointers into the engine, not copies, so a later rebuild shows through them. With
// eachColor at 0 all three point to the same All table.
void ColorEngine::CurveTables(const BYTE*& blue, const BYTE*& green, const BYTE*& red) const {
    const ToneCurveWork* curves = curves_->curves;
    if (curves_->eachColor != 0) {
        blue = curves[kBlue].table;
        green = curves[kGreen].table;
        red = curves[kRed].table;
    } else {
        blue = green = red = curves[kAll].table;
    }
}

// Pixels are overwritten, so a second call applies the curves a second time. A bitmap that
// DescribeBitmap24 turns down is left unchanged, with no error reported.
void ColorEngine::ApplyCurves(const BITMAPINFOHEADER* header, void* pixels) const {
    if (curves_->adjust == 0) {
        return;
    }
    const std::optional<Bitmap24> bitmap = DescribeBitmap24(header, pixels);
    if (!bitmap) {
        return;
    }
    const BYTE* blue;
    const BYTE* green;
    const BYTE* red;
    CurveTables(blue, green, red);
    MapBitmap24(*bitmap, blue, green, red);
}

// The tables are rebuilt even when adjust is 0; the switch is tested only when they are applied or
// combined.
void ColorEngine::SetColorAdjust(const ColorAdjust& adjust, const GammaTableSource& gamma) {
    AdjustTables& t = *tables_;
    t.adjust = adjust.adjust;
    t.gammaSame = adjust.gammaSame;
    t.contrastSame = adjust.contrastSame;
    t.brightnessSame = adjust.brightnessSame;
    for (int c = 0; c < 3; ++c) {
        t.gamma[c] = adjust.gamma[c];
        t.contrast[c] = adjust.contrast[c];
        t.brightness[c] = adjust.brightness[c];
    }
    BuildAdjustTables(gamma);
}

void ColorEngine::GetColorAdjust(ColorAdjust& adjust) const {
    const AdjustTables& t = *tables_;
    adjust.adjust = t.adjust;
    adjust.gammaSame = t.gammaSame;
    adjust.contrastSame = t.contrastSame;
    adjust.brightnessSame = t.brightnessSame;
    for (int c = 0; c < 3; ++c) {
        adjust.gamma[c] = t.gamma[c];
        adjust.contrast[c] = t.contrast[c];
        adjust.brightness[c] = t.brightness[c];
    }
}

void ColorEngine::BuildAdjustTables(const GammaTableSource& gamma) {
    // The qualified name is needed because the member of the same name hides the free function. A
    // null from Find leaves out the gamma step, while contrast and brightness still apply.
    luma::color::BuildAdjustTables(*tables_, gamma.Find());
}

void ColorEngine::ApplyAdjustTables(const BITMAPINFOHEADER* header, void* pixels) const {
    if (tables_->adjust == 0) {
        return;
    }
    const std::optional<Bitmap24> bitmap = DescribeBitmap24(header, pixels);
    if (!bitmap) {
        return;
    }
    MapBitmap24(*bitmap, tables_->blue, tables_->green, tables_->red);
}

// Returns false when both steps are off; the three tables are then the identity, still fully
// written, and the caller can skip the bitmap.
bool ColorEngine::CombinedTables(BYTE (&blue)[256], BYTE (&green)[256], BYTE (&red)[256]) const {
    const bool adjustOn = tables_->adjust != 0;
    const bool curvesOn = curves_->adjust != 0;
    // A lookup through a lookup is a lookup: one table per channel does both
    // steps and gives the bytes of the two walks.
    const BYTE* curveBlue;
    const BYTE* curveGreen;
    const BYTE* curveRed;
    CurveTables(curveBlue, curveGreen, curveRed);
    const BYTE* firsts[3] = {tables_->blue, tables_->green, tables_->red};
    const BYTE* seconds[3] = {curveBlue, curveGreen, curveRed};
    BYTE* outs[3] = {blue, green, red};
    for (int c = 0; c < 3; ++c) {
        for (int v = 0; v < 256; ++v) {
            // Adjustment comes first and its result indexes the curve. If adjustment turns 100
            // into 110 and the curve turns 110 into 90, the combined entry 100 is 90; swapping the
            // steps would generally give other bytes.
            const BYTE adjusted = adjustOn ? firsts[c][v] : static_cast<BYTE>(v);
            outs[c][v] = curvesOn ? seconds[c][adjusted] : adjusted;
        }
    }
    return adjustOn || curvesOn;
}

// Walks the pixels once for both steps, with the same result as ApplyAdjustTables followed by
// ApplyCurves.
void ColorEngine::ApplyAdjustAndCurves(const BITMAPINFOHEADER* header, void* pixels) const {
    BYTE blue[256];
    BYTE green[256];
    BYTE red[256];
    if (!CombinedTables(blue, green, red)) {
        return;
    }
    const std::optional<Bitmap24> bitmap = DescribeBitmap24(header, pixels);
    if (!bitmap) {
        return;
    }
    MapBitmap24(*bitmap, blue, green, red);
}

}  // namespace luma::color
