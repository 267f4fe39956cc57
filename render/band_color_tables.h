// One table per colour channel through which every band passes: the colour
// adjustment followed by the tone curves, composed. Composing two per-channel
// tables is exact, so one lookup per byte gives the bytes that the two
// stages give one after the other.
#pragma once

#include "platform/types.h"

namespace luma::color {
struct ColorAdjust;
struct ToneCurveSet;
}  // namespace luma::color

namespace luma::render {

struct BandColorTables {
    LONG active;  // 0: every table is the identity and bands pass unchanged
    BYTE blue[256];
    BYTE green[256];
    BYTE red[256];
};

// Builds the tables with the colour engine from the stored settings; the gamma
// table comes from the plug-in's resource module. FALSE when the engine
// cannot be created (the tables are then the identity).
BOOL BuildBandColorTables(const luma::color::ColorAdjust& adjust,
                          const luma::color::ToneCurveSet& curves, HANDLE resourceModule,
                          BandColorTables& tables);

// Passes `rows` rows of `width` pixels (blue, green, red) through the tables;
// rows start `delta` bytes apart from `firstRow`.
void ApplyBandColorTables(const BandColorTables& tables, BYTE* firstRow, std::ptrdiff_t delta,
                          LONG width, LONG rows);

}  // namespace luma::render
