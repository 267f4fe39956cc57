// Rectangles and ellipses with the current pen and brush, and the brush
// operations FillRect and FrameRect; right and bottom edges are exclusive.
#include <algorithm>
#include <utility>

#include "device_context.h"
#include "pen_path.h"
#include "platform/error.h"

using namespace luma::gdi::detail;

namespace {

// Keeping every coordinate within 1048576 of zero means sums such as left + right in Ellipse stay
// far inside int, as do the right - 1 and left + 1 steps in Rectangle.
constexpr int kLimit = 1 << 20;

// Corners may arrive in either order: left 10 and right 2 come out as left 2 and right 10. On
// true, left <= right and top <= bottom hold, but equality is still possible, so callers deal with
// empty boxes themselves.
bool Normalise(int& left, int& top, int& right, int& bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    return left > -kLimit && right < kLimit && top > -kLimit && bottom < kLimit;
}

// Runs f with the lock held from the lookup until f returns, so the context pointer is not used
// outside the lock. An unknown handle sets ERROR_INVALID_HANDLE and f does not run.
template <typename F>
BOOL WithDC(HDC handle, F f) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return f(*dc);
}

}  // namespace

LUMA_API BOOL WINAPI Rectangle(HDC handle, int left, int top, int right, int bottom) {
    if (!Normalise(left, top, right, bottom)) return FALSE;
    return WithDC(handle, [=](DeviceContext& dc) {
        const RECT clip = CanvasClip(dc);
        const bool noPen = dc.state.penData.style == PS_NULL;
        // For a box from 0 to 10 with a pen, the fill covers pixels 1 to 8 and leaves 0 and 9 to
        // the outline; with a null pen it covers 0 to 8.
        if (!dc.state.brushData.hollow) {
            // Without a pen the filled area is one pixel smaller to the right and below.
            const RECT inside = noPen ? RECT{left, top, right - 1, bottom - 1}
                                      : RECT{left + 1, top + 1, right - 1, bottom - 1};
            FillArea(dc, clip, inside, dc.state.brushData.color);
        }
        // An empty box has no outline: with right equal to left, right - 1 would fall to the left
        // of the starting corner.
        if (!noPen && right > left && bottom > top) {
            // The step is zeroed once for the whole outline rather than per side, and the saved
            // value goes back afterwards, so drawing a rectangle leaves the context's step as it
            // was.
            const int savedStep = dc.styleStep;
            dc.styleStep = 0;
            StrokeSegment(dc, left, top, right - 1, top);
            StrokeSegment(dc, right - 1, top, right - 1, bottom - 1);
            StrokeSegment(dc, right - 1, bottom - 1, left, bottom - 1);
            StrokeSegment(dc, left, bottom - 1, left, top);
            dc.styleStep = savedStep;
        }
        return TRUE;
    });
}

// Visits the bounding box pixel by pixel. A pixel inside the curve with a neighbour outside it
// takes the pen colour, and the remaining inside pixels take the brush colour unless the brush is
// hollow.
LUMA_API BOOL WINAPI Ellipse(HDC handle, int left, int top, int right, int bottom) {
    if (!Normalise(left, top, right, bottom)) return FALSE;
    return WithDC(handle, [=](DeviceContext& dc) {
        const RECT clip = CanvasClip(dc);
        // Halving in floating point keeps odd sizes symmetrical: from 0 to 5 the centre is 2.5,
        // which is exactly the middle of pixel 2.
        const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
        const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
        // An empty box counts as success, and leaving here also keeps the divisions by rx and ry
        // away from zero.
        if (rx <= 0 || ry <= 0) return TRUE;
        auto inside = [&](int x, int y) {
            if (x < left || x >= right || y < top || y >= bottom) return false;
            // Pixel centres are tested. In a box from 0 to 4, pixel (0, 0) gives 0.5625 + 0.5625 =
            // 1.125 and is outside, while (1, 0) gives 0.0625 + 0.5625 = 0.625 and is inside.
            const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
            return u * u + v * v <= 1.0;
        };
        const bool pen = dc.state.penData.style != PS_NULL;
        // Only the part inside the clip is visited.
        const int y0 = std::max(top, clip.top - dc.origin.y),
                  y1 = std::min(bottom, clip.bottom - dc.origin.y);
        // The clip is in canvas coordinates, so the origin is subtracted before comparing it with
        // the ellipse's own coordinates.
        const int x0 = std::max(left, clip.left - dc.origin.x),
                  x1 = std::min(right, clip.right - dc.origin.x);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (!inside(x, y)) continue;
                // Neighbours are tested against the shape and not the clip, so a clipped ellipse
                // gets no false outline along the clip's border.
                const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                  !inside(x, y + 1);
                if (edge && pen) {
                    Plot(dc, clip, x, y, dc.state.penData.color);
                } else if (!dc.state.brushData.hollow) {
                    Plot(dc, clip, x, y, dc.state.brushData.color);
                }
            }
        }
        return TRUE;
    });
}

// Paints with the brush passed in, not the one selected in the context. A hollow brush succeeds
// without drawing; an unknown brush returns FALSE.
LUMA_API int WINAPI FillRect(HDC handle, const RECT* rect, HBRUSH brush) {
    if (!rect) return FALSE;
    return WithDC(handle, [=](DeviceContext& dc) {
        BrushData b;
        if (!FindBrush(brush, &b)) return FALSE;
        if (!b.hollow) FillArea(dc, CanvasClip(dc), *rect, b.color);
        return TRUE;
    });
}

LUMA_API int WINAPI FrameRect(HDC handle, const RECT* rect, HBRUSH brush) {
    if (!rect) return FALSE;
    return WithDC(handle, [=](DeviceContext& dc) {
        BrushData b;
        if (!FindBrush(brush, &b)) return FALSE;
        const RECT r = *rect;
        if (b.hollow || r.right <= r.left || r.bottom <= r.top) return TRUE;
        const RECT clip = CanvasClip(dc);
        // The four strips are one pixel thick and overlap at the corners, which is harmless
        // because they all fill with the same colour.
        FillArea(dc, clip, RECT{r.left, r.top, r.right, r.top + 1}, b.color);
        FillArea(dc, clip, RECT{r.left, r.bottom - 1, r.right, r.bottom}, b.color);
        FillArea(dc, clip, RECT{r.left, r.top, r.left + 1, r.bottom}, b.color);
        FillArea(dc, clip, RECT{r.right - 1, r.top, r.right, r.bottom}, b.color);
        return TRUE;
    });
}

LUMA_API BOOL WINAPI DrawFocusRect(HDC handle, const RECT* rect) {
    if (!rect) return FALSE;
    return WithDC(handle, [=](DeviceContext& dc) {
        const RECT r = *rect;
        if (r.right <= r.left || r.bottom <= r.top) return TRUE;
        const RECT clip = CanvasClip(dc);
        // Every other pixel of the outline inverted, so that drawing it twice removes it.
        auto invert = [&](int x, int y) {
            if (((x + y) & 1) != 0) return;
            const int cx = x + dc.origin.x, cy = y + dc.origin.y;
            // The canvas is read and written directly here, so the clip test has to come before
            // either access.
            if (cx < clip.left || cx >= clip.right || cy < clip.top || cy >= clip.bottom) return;
            dc.canvas->SetPixel(cx, cy, dc.canvas->Pixel(cx, cy) ^ 0xFFFFFF);
        };
        for (int x = r.left; x < r.right; ++x) {
            invert(x, r.top);
            // In a rectangle one pixel high both rows are the same, and a second inversion would
            // undo the first. The column loop has the same check for a width of one.
            if (r.bottom - 1 != r.top) invert(x, r.bottom - 1);
        }
        // The columns leave out the first and last row, since the corners were already inverted by
        // the row loop.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            invert(r.left, y);
            if (r.right - 1 != r.left) invert(r.right - 1, y);
        }
        return TRUE;
    });
}
