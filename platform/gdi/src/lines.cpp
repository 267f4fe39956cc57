// Lines with the current pen: Bresenham steps, the last pixel left out, and
// the pattern of a styled pen carried along a path.
#include <cstdlib>

#include "device_context.h"
#include "pen_path.h"
#include "platform/error.h"

namespace luma::gdi::detail {

namespace {

// On/off runs of the styled cosmetic pens, starting with "on".
struct Pattern {
    const int* runs;
    int count;
};

Pattern PatternOf(int style) {
    static constexpr int dot[] = {1, 1};
    static constexpr int dash[] = {18, 6};
    static constexpr int dashDot[] = {9, 6, 3, 6};
    static constexpr int dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case PS_DOT:
            return {dot, 2};
        case PS_DASH:
            return {dash, 2};
        case PS_DASHDOT:
            return {dashDot, 4};
        case PS_DASHDOTDOT:
            return {dashDotDot, 6};
        default:
            return {nullptr, 0};
    }
}

bool PatternOn(const Pattern& p, int step) {
    int period = 0;
    for (int i = 0; i < p.count; ++i) period += p.runs[i];
    int at = step % period;
    for (int i = 0; i < p.count; ++i) {
        if (at < p.runs[i]) return i % 2 == 0;
        at -= p.runs[i];
    }
    return true;
}

void PenDot(DeviceContext& dc, const RECT& clip, int x, int y, int width, COLORREF color) {
    if (width <= 1) {
        Plot(dc, clip, x, y, color);
        return;
    }
    // A wide pen is a square nib centred on the path.
    const int before = (width - 1) / 2;
    FillArea(dc, clip, RECT{x - before, y - before, x - before + width, y - before + width}, color);
}

}  // namespace

void StrokeSegment(DeviceContext& dc, int x0, int y0, int x1, int y1) {
    const PenData& pen = dc.state.penData;
    if (pen.style == PS_NULL) return;
    const RECT clip = CanvasClip(dc);
    // Styles apply to one-pixel pens only; wider ones draw solid, as the platform does.
    const Pattern pattern = pen.width <= 1 ? PatternOf(pen.style) : Pattern{nullptr, 0};
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx - dy;
    int x = x0, y = y0;
    // The end point itself is not drawn.
    while (x != x1 || y != y1) {
        if (!pattern.runs || PatternOn(pattern, dc.styleStep)) {
            PenDot(dc, clip, x, y, pen.width, pen.color);
        } else if (dc.state.bkMode == OPAQUE) {
            Plot(dc, clip, x, y, dc.state.bkColor);
        }
        ++dc.styleStep;
        const int e2 = 2 * err;
        if (e2 > -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}

}  // namespace luma::gdi::detail

using namespace luma::gdi::detail;

namespace {
// Coordinates beyond this are refused, so that no loop runs for ever.
constexpr int kLimit = 1 << 20;
bool InRange(int x, int y) { return x > -kLimit && x < kLimit && y > -kLimit && y < kLimit; }
}  // namespace

LUMA_API BOOL WINAPI MoveToEx(HDC handle, int x, int y, LPPOINT previous) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc || !InRange(x, y)) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (previous) *previous = dc->state.position;
    dc->state.position = POINT{x, y};
    dc->styleStep = 0;
    return TRUE;
}

LUMA_API BOOL WINAPI LineTo(HDC handle, int x, int y) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc || !InRange(x, y)) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    StrokeSegment(*dc, dc->state.position.x, dc->state.position.y, x, y);
    dc->state.position = POINT{x, y};
    return TRUE;
}

LUMA_API BOOL WINAPI Polyline(HDC handle, const POINT* points, int count) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc || !points || count < 2) {
        SetLastError(dc ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    for (int i = 0; i < count; ++i)
        if (!InRange(points[i].x, points[i].y)) return FALSE;
    const int savedStep = dc->styleStep;
    dc->styleStep = 0;
    for (int i = 1; i < count; ++i)
        StrokeSegment(*dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    dc->styleStep = savedStep;
    return TRUE;
}
