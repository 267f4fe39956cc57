// The canvas, the device contexts made on it, their state and their clipping.
#include <algorithm>
#include <set>
#include <utility>

#include "device_context.h"
#include "platform/error.h"

namespace luma::gdi {

namespace {
// Upper bound for either side: 16384 x 16384 pixels at three bytes each already take about 805
// million bytes.
constexpr int kMaxSide = 16384;
}

// A refused size returns before any member is assigned and throws nothing, so callers have to look
// at the sides themselves, as CreateCanvasDC does.
Canvas::Canvas(int w, int h, COLORREF fill) {
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) return;
    width = w;
    height = h;
    // Rows are packed without padding, three bytes per pixel. Widening before the multiplication
    // keeps the product out of int arithmetic.
    rgb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = GetRValue(fill);
        rgb[i + 1] = GetGValue(fill);
        rgb[i + 2] = GetBValue(fill);
    }
}

// Outside the canvas the answer is CLR_INVALID, which no stored pixel can equal because RGB leaves
// the top byte zero.
COLORREF Canvas::Pixel(int x, int y) const {
    if (!Contains(x, y)) return CLR_INVALID;
    // Pixel (2, 1) of a canvas 10 wide starts at byte (1 * 10 + 2) * 3 = 36.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
}

void Canvas::SetPixel(int x, int y, COLORREF color) {
    if (!Contains(x, y)) return;
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    rgb[i] = GetRValue(color);
    rgb[i + 1] = GetGValue(color);
    rgb[i + 2] = GetBValue(color);
}

namespace detail {

namespace {
// Registry of the live contexts: CreateCanvasDC adds, DeleteCanvasDC removes, and FindDC accepts
// only what is in it. It has no lock of its own, so callers hold Lock().
std::set<DeviceContext*>& Contexts() {
    static std::set<DeviceContext*> contexts;
    return contexts;
}
}  // namespace

// The handle is the context's address, but it is only compared with the registry before use, so a
// null or deleted handle gives nullptr instead of being dereferenced. The pointer stays good only
// while the caller keeps the lock.
DeviceContext* FindDC(HDC dc) {
    auto* p = reinterpret_cast<DeviceContext*>(dc);
    return Contexts().count(p) ? p : nullptr;
}

RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Disjoint inputs collapse to an empty rectangle instead of an inverted one: 0..10 and 20..30
    // give left 20, right 10, and right is then raised to 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT CanvasClip(const DeviceContext& dc) {
    RECT clip = dc.windowClip;
    if (dc.state.hasClip) {
        // The context's clip is kept in its own pixels, so it is moved by the origin before it
        // meets the window clip: with origin x 100, a left edge of 5 becomes 105.
        const RECT own{dc.state.clip.left + dc.origin.x, dc.state.clip.top + dc.origin.y,
                       dc.state.clip.right + dc.origin.x, dc.state.clip.bottom + dc.origin.y};
        clip = Intersect(clip, own);
    }
    return clip;
}

// The point is in the context's pixels while `clip` is in canvas pixels; the origin is added
// before the two are compared.
void Blend(DeviceContext& dc, const RECT& clip, int x, int y, COLORREF color, int coverage) {
    if (coverage <= 0) return;
    const int cx = x + dc.origin.x;
    const int cy = y + dc.origin.y;
    if (cx < clip.left || cx >= clip.right || cy < clip.top || cy >= clip.bottom) return;
    if (coverage >= 255) {
        dc.canvas->SetPixel(cx, cy, color);
        return;
    }
    const COLORREF under = dc.canvas->Pixel(cx, cy);
    auto mix = [coverage](int over, int below) {
        // Adding 127 rounds to the nearest value: 200 over 100 at coverage 64 gives (12800 + 19100
        // + 127) / 255 = 125.
        return static_cast<BYTE>((over * coverage + below * (255 - coverage) + 127) / 255);
    };
    dc.canvas->SetPixel(
        cx, cy,
        RGB(mix(GetRValue(color), GetRValue(under)), mix(GetGValue(color), GetGValue(under)),
            mix(GetBValue(color), GetBValue(under))));
}

void FillArea(DeviceContext& dc, const RECT& clip, RECT area, COLORREF color) {
    RECT canvasArea{area.left + dc.origin.x, area.top + dc.origin.y, area.right + dc.origin.x,
                    area.bottom + dc.origin.y};
    // Clipping before the loops means that an area far larger than the canvas costs only its
    // visible part, and an empty result runs no iteration.
    canvasArea = Intersect(canvasArea, clip);
    for (int y = canvasArea.top; y < canvasArea.bottom; ++y)
        for (int x = canvasArea.left; x < canvasArea.right; ++x) dc.canvas->SetPixel(x, y, color);
}

}  // namespace detail

using namespace detail;

// The context keeps a pointer to the canvas, so the canvas must outlive it. Each handle is ended
// with DeleteCanvasDC.
HDC CreateCanvasDC(Canvas& canvas, POINT origin, RECT clip) {
    if (canvas.width <= 0 || canvas.height <= 0) return nullptr;
    std::lock_guard lock(Lock());
    auto* dc = new DeviceContext;
    dc->canvas = &canvas;
    dc->origin = origin;
    // Limiting the window clip to the canvas here keeps every later CanvasClip result within it,
    // since further clips can only shrink it.
    dc->windowClip = Intersect(clip, RECT{0, 0, canvas.width, canvas.height});
    SelectDefaults(*dc);
    // One count for each object in the current state; DeleteCanvasDC and RestoreDC give them back.
    Retain(dc->state.pen);
    Retain(dc->state.brush);
    Retain(dc->state.font);
    Contexts().insert(dc);
    return reinterpret_cast<HDC>(dc);
}

void DeleteCanvasDC(HDC handle) {
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc) return;
    Release(dc->state.pen);
    Release(dc->state.brush);
    Release(dc->state.font);
    // Each saved state holds counts of its own, taken in SaveDC, so they are released as well as
    // those of the current state.
    for (const auto& s : dc->saved) {
        Release(s.pen);
        Release(s.brush);
        Release(s.font);
    }
    Contexts().erase(dc);
    delete dc;
}

}  // namespace luma::gdi

using namespace luma::gdi;
using namespace luma::gdi::detail;

namespace {

// Runs `f` on the context, or answers `failure` with ERROR_INVALID_HANDLE.
template <typename T, typename F>
T WithDC(HDC handle, T failure, F f) {
    // Held until `f` has finished, so that another thread cannot delete the context meanwhile. The
    // mutex is recursive, so `f` may call functions that lock again.
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return failure;
    }
    return f(*dc);
}

// Answers for the effective clip, window clip included. That is a single rectangle, so
// COMPLEXREGION never occurs.
int ClipComplexity(const DeviceContext& dc) {
    return IsEmpty(CanvasClip(dc)) ? NULLREGION : SIMPLEREGION;
}

}  // namespace

LUMA_API int WINAPI SetBkMode(HDC dc, int mode) {
    // A bad mode is refused before the handle is looked up, so it leaves the last error untouched.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return WithDC(dc, 0, [mode](DeviceContext& d) { return std::exchange(d.state.bkMode, mode); });
}

LUMA_API int WINAPI GetBkMode(HDC dc) {
    return WithDC(dc, 0, [](DeviceContext& d) { return d.state.bkMode; });
}

LUMA_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color) {
    return WithDC(dc, CLR_INVALID, [color](DeviceContext& d) {
        // The top byte is dropped, so a stored colour cannot be mistaken for the CLR_INVALID of a
        // failed call.
        return std::exchange(d.state.bkColor, color & 0xFFFFFF);
    });
}

LUMA_API COLORREF WINAPI GetBkColor(HDC dc) {
    return WithDC(dc, CLR_INVALID, [](DeviceContext& d) { return d.state.bkColor; });
}

LUMA_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color) {
    return WithDC(dc, CLR_INVALID, [color](DeviceContext& d) {
        return std::exchange(d.state.textColor, color & 0xFFFFFF);
    });
}

LUMA_API COLORREF WINAPI GetTextColor(HDC dc) {
    return WithDC(dc, CLR_INVALID, [](DeviceContext& d) { return d.state.textColor; });
}

LUMA_API int WINAPI SetStretchBltMode(HDC dc, int mode) {
    if (mode < static_cast<int>(BLACKONWHITE) || mode > static_cast<int>(HALFTONE)) return 0;
    return WithDC(dc, 0,
                  [mode](DeviceContext& d) { return std::exchange(d.state.stretchMode, mode); });
}

LUMA_API int WINAPI GetStretchBltMode(HDC dc) {
    return WithDC(dc, 0, [](DeviceContext& d) { return d.state.stretchMode; });
}

// The answer is the level to hand to RestoreDC, counted from 1; 0 means failure, also when 1024
// states are already saved. The copy takes its own count on each object, so that the current state
// can select others freely.
LUMA_API int WINAPI SaveDC(HDC dc) {
    return WithDC(dc, 0, [](DeviceContext& d) {
        if (d.saved.size() >= 1024) return 0;
        d.saved.push_back(d.state);
        Retain(d.state.pen);
        Retain(d.state.brush);
        Retain(d.state.font);
        return static_cast<int>(d.saved.size());
    });
}

LUMA_API BOOL WINAPI RestoreDC(HDC dc, int savedDC) {
    return WithDC(dc, FALSE, [savedDC](DeviceContext& d) {
        const int count = static_cast<int>(d.saved.size());
        // Negative: relative to the latest save.
        const int level = savedDC < 0 ? count + 1 + savedDC : savedDC;
        // With three saves, -1 means level 3 and -3 level 1; -4 comes out as 0 and is refused, as
        // is a plain 0. Nothing has changed by then.
        if (level < 1 || level > count) return FALSE;
        Release(d.state.pen);
        Release(d.state.brush);
        Release(d.state.font);
        // The restored state takes over the counts its saved copy held, so nothing is retained
        // here.
        d.state = d.saved[static_cast<std::size_t>(level - 1)];
        // Starts just above the restored level: of three saves, restoring level 1 releases entries
        // 1 and 2 and leaves the counts of entry 0 to the current state.
        for (int i = level; i < count; ++i) {
            const auto& s = d.saved[static_cast<std::size_t>(i)];
            Release(s.pen);
            Release(s.brush);
            Release(s.font);
        }
        // The restored level goes too, so the next SaveDC answers the same number again.
        d.saved.resize(static_cast<std::size_t>(level - 1));
        return TRUE;
    });
}

LUMA_API int WINAPI GetDeviceCaps(HDC dc, int index) {
    return WithDC(dc, 0, [index](DeviceContext& d) {
        switch (index) {
            case LOGPIXELSX:
            case LOGPIXELSY:
                return 96;
            case HORZRES:
                return d.canvas->width;
            case VERTRES:
                return d.canvas->height;
            default:
                return 0;
        }
    });
}

LUMA_API int WINAPI SelectClipRgn(HDC dc, HRGN region) {
    return WithDC(dc, RGN_ERROR, [region](DeviceContext& d) {
        if (!region) {
            d.state.hasClip = false;
            return ClipComplexity(d);
        }
        RECT r;
        // An unknown region leaves the previous clip in force.
        if (!FindRegion(region, &r)) return RGN_ERROR;
        d.state.hasClip = true;
        d.state.clip = r;
        return ClipComplexity(d);
    });
}

LUMA_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    return WithDC(dc, RGN_ERROR, [=](DeviceContext& d) {
        // The corners may come in any order; sorting them keeps the stored clip from being
        // inverted.
        const RECT r{std::min(left, right), std::min(top, bottom), std::max(left, right),
                     std::max(top, bottom)};
        if (d.state.hasClip) {
            d.state.clip = Intersect(d.state.clip, r);
        } else {
            // Having no clip means no limit, so the rectangle itself becomes the clip.
            d.state.hasClip = true;
            d.state.clip = r;
        }
        return ClipComplexity(d);
    });
}

LUMA_API int WINAPI GetClipBox(HDC dc, LPRECT rect) {
    if (!rect) return RGN_ERROR;
    return WithDC(dc, RGN_ERROR, [rect](DeviceContext& d) {
        const RECT c = CanvasClip(d);
        *rect = RECT{c.left - d.origin.x, c.top - d.origin.y, c.right - d.origin.x,
                     c.bottom - d.origin.y};
        // An empty clip is reported as all zeros, wherever its edges met.
        if (IsEmpty(c)) *rect = RECT{0, 0, 0, 0};
        return ClipComplexity(d);
    });
}

LUMA_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color) {
    return WithDC(dc, CLR_INVALID, [=](DeviceContext& d) {
        const RECT clip = CanvasClip(d);
        const int cx = x + d.origin.x, cy = y + d.origin.y;
        if (cx < clip.left || cx >= clip.right || cy < clip.top || cy >= clip.bottom)
            return CLR_INVALID;
        d.canvas->SetPixel(cx, cy, color & 0xFFFFFF);
        return color & 0xFFFFFF;
    });
}

LUMA_API COLORREF WINAPI GetPixel(HDC dc, int x, int y) {
    return WithDC(dc, CLR_INVALID, [=](DeviceContext& d) {
        const RECT clip = CanvasClip(d);
        const int cx = x + d.origin.x, cy = y + d.origin.y;
        // Reading obeys the clip as well: a pixel that exists on the canvas but lies outside the
        // clip answers CLR_INVALID.
        if (cx < clip.left || cx >= clip.right || cy < clip.top || cy >= clip.bottom)
            return CLR_INVALID;
        return d.canvas->Pixel(cx, cy);
    });
}
