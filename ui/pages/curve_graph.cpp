/*
 * Draws tone curves into a graph rectangle with GDI. DrawCurveGraph paints the frame and grid,
 * then takes from the engine either the single common curve or the three channel curves. Each goes
 * through DrawCurve, which uses whatever pen and brush the caller has selected. EraseCurve repeats
 * the same drawing in white, so it must be given the curve as it was last drawn.
 */
#include "ui/pages/curve_graph.h"

#include <algorithm>

namespace luma::ui {
namespace {

// Indexed by channel number, so the table order must follow kRed to kBlue.
struct ChannelColors {
    COLORREF full;
    COLORREF light;
};

constexpr ChannelColors kChannelColors[3] = {
    {RGB(255, 0, 0), RGB(255, 200, 200)},
    {RGB(0, 255, 0), RGB(125, 255, 200)},
    {RGB(0, 0, 255), RGB(100, 160, 255)},
};

// Point (x, y) of the curve's own scale in graph pixels.
POINT Mapped(const RECT& graph, int x, int y) {
    // The vertical axis is flipped because outputs grow upwards. In a 256 by 256 graph at (10,
    // 20), point (128, 200) lands at (138, 75). Multiplying before dividing keeps the fraction
    // from being lost early.
    return {graph.left + x * (graph.right - graph.left) / 256,
            graph.top + (255 - y) * (graph.bottom - graph.top) / 256};
}

}  // namespace

// Clipping keeps markers near the border inside the graph. SelectClipRgn works on a copy, so the
// region is still deleted here; the closing call with null removes clipping altogether instead of
// restoring a region the caller had selected.
void DrawCurve(HDC dc, const RECT& graph, const color::ToneCurveWork& curve, bool markers) {
    HRGN clip = CreateRectRgn(graph.left, graph.top, graph.right, graph.bottom);
    SelectClipRgn(dc, clip);
    MoveToEx(dc, graph.left, graph.top + 255 - curve.table[0], nullptr);
    for (int i = 1; i < 256; ++i) LineTo(dc, graph.left + i, graph.top + 255 - curve.table[i]);
    if (markers) {
        // count is one byte, so the points never run past their 256 slots.
        for (int i = 0; i < curve.count; ++i) {
            // The uneven offsets allow for Rectangle leaving out its right and bottom edges. At
            // (100, 100) in a 256 by 256 graph at the origin, the corners are (98, 158) and (103,
            // 153); sorted, they cover 5 by 5 pixels centred on (100, 155).
            const POINT a = Mapped(graph, curve.inputs[i] - 2, curve.outputs[i] - 3);
            const POINT b = Mapped(graph, curve.inputs[i] + 3, curve.outputs[i] + 2);
            Rectangle(dc, std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y));
        }
    }
    SelectClipRgn(dc, nullptr);
    DeleteObject(clip);
}

// Grid lines under the curve turn white too, so the graph has to be redrawn to bring them back.
void EraseCurve(HDC dc, const RECT& graph, const color::ToneCurveWork& curve) {
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(WHITE_PEN));
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DrawCurve(dc, graph, curve, curve.kind == color::MultiPoint);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}

void DrawCurveGraph(HDC dc, const CurveGraphView& view, const color::ColorEngine& engine) {
    const RECT& g = view.graph;
    HPEN solid = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, solid);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(view.filled ? WHITE_BRUSH : NULL_BRUSH));
    // One pixel larger on each side, so the border falls just outside the area that curves are
    // clipped to.
    Rectangle(dc, g.left - 1, g.top - 1, g.right + 1, g.bottom + 1);

    SelectObject(dc, dotted);
    // Without this the gaps of the dotted pen would be filled with the background colour.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const int d = (g.right - g.left) / 4;
    const int e = (g.bottom - g.top) / 4;
    for (int k = 1; k <= 3; ++k) {
        MoveToEx(dc, g.left + k * d, g.top, nullptr);
        LineTo(dc, g.left + k * d, g.bottom);
        MoveToEx(dc, g.left, g.top + k * e, nullptr);
        LineTo(dc, g.right, g.top + k * e);
    }
    SetBkMode(dc, oldMode);

    const int current = std::clamp(view.current, 0, color::kCurveCount - 1);
    if (view.adjust && !view.eachColor) {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const color::ToneCurveWork& curve = *engine.Curve(color::kAll);
        DrawCurve(dc, g, curve, curve.kind == color::MultiPoint);
    } else if (view.adjust) {
        // An index past blue selects blue. The other two channels are drawn first, light and
        // without markers, so the chosen one lies on top.
        const int chosen = std::min(current, color::kBlue);
        for (int channel = color::kRed; channel <= color::kBlue; ++channel) {
            if (channel == chosen) continue;
            HPEN light = CreatePen(PS_SOLID, 0, kChannelColors[channel].light);
            SelectObject(dc, light);
            DrawCurve(dc, g, *engine.Curve(channel), false);
            // A pen must not be deleted while selected, so the solid one goes back in first; the
            // same holds for the pen and brush below.
            SelectObject(dc, solid);
            DeleteObject(light);
        }
        HPEN full = CreatePen(PS_SOLID, 1, kChannelColors[chosen].full);
        HBRUSH fill = CreateSolidBrush(kChannelColors[chosen].full);
        SelectObject(dc, full);
        SelectObject(dc, fill);
        const color::ToneCurveWork& curve = *engine.Curve(chosen);
        DrawCurve(dc, g, curve, curve.kind == color::MultiPoint);
        SelectObject(dc, solid);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        DeleteObject(fill);
        DeleteObject(full);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(dotted);
    DeleteObject(solid);
}

}  // namespace luma::ui
