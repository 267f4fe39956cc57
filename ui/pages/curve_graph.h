// The Fine Adjust dialog's graph: a 256 x 256 pixel square with a dotted
// quarter grid and the tone curves drawn over it, the chosen one in full
// colour with its point markers.
#pragma once

#include "color/color_engine.h"
#include "platform/gdi.h"
#include "platform/types.h"

namespace luma::ui {

struct CurveGraphView {
    RECT graph{};         // L, T, R = L + 256, B = T + 256
    bool filled = false;  // the square is filled white (on repaint only)
    bool adjust = false;  // curves are drawn only while switched on
    bool eachColor = false;
    int current = color::kAll;  // the curve shown in front, 0..3
};

void DrawCurveGraph(HDC dc, const CurveGraphView& view, const color::ColorEngine& engine);

// Draws one curve over the graph (clipped to it) with the pen and brush
// selected in `dc`; with markers, a 5 x 5 square on each of its points.
void DrawCurve(HDC dc, const RECT& graph, const color::ToneCurveWork& curve, bool markers);

// Draws the curve in white, with markers when it has points to show: how
// the graph forgets a curve before it is drawn anew.
void EraseCurve(HDC dc, const RECT& graph, const color::ToneCurveWork& curve);

}  // namespace luma::ui
