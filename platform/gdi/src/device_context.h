// The objects behind GDI handles and the state of a device context.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/gdi.h"

namespace luma::gdi::detail {

struct PenData {
    int style = PS_SOLID;
    int width = 0;
    COLORREF color = RGB(0, 0, 0);
};

struct BrushData {
    bool hollow = false;
    COLORREF color = RGB(255, 255, 255);
};

struct FontData {
    std::u16string face;
    int height = 0;  // < 0: character height (em), > 0: cell height, 0: default
    int weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
};

enum class ObjectKind { Pen, Brush, Font, Region };

struct SelectedState {
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    PenData penData;
    BrushData brushData;
    FontData fontData;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int stretchMode = static_cast<int>(BLACKONWHITE);
    bool hasClip = false;
    RECT clip{};  // the context's own pixels
    POINT position{};
};

struct DeviceContext {
    Canvas* canvas = nullptr;
    POINT origin{};
    RECT windowClip{};  // canvas pixels, within the canvas
    SelectedState state;
    std::vector<SelectedState> saved;
    int styleStep = 0;  // where a styled pen's pattern stands along the current path
};

// Every call takes the lock; drawing is cheap next to the window model's work.
std::recursive_mutex& Lock();
DeviceContext* FindDC(HDC dc);
bool FindPen(HGDIOBJ object, PenData* out);
bool FindBrush(HGDIOBJ object, BrushData* out);
bool FindFont(HGDIOBJ object, FontData* out);
bool FindRegion(HGDIOBJ object, RECT* out);
// Counts the contexts an object is selected into, so that it is not deleted there.
void Retain(HGDIOBJ object);
void Release(HGDIOBJ object);
void SelectDefaults(DeviceContext& dc);

// The clip in canvas pixels: window clip, the context's own clip and the canvas.
RECT CanvasClip(const DeviceContext& dc);
RECT Intersect(const RECT& a, const RECT& b);
bool IsEmpty(const RECT& r);
// Writes one pixel given in the context's pixels when it lies inside `clip`
// (canvas pixels).
inline void Plot(DeviceContext& dc, const RECT& clip, int x, int y, COLORREF color) {
    const int cx = x + dc.origin.x;
    const int cy = y + dc.origin.y;
    if (cx >= clip.left && cx < clip.right && cy >= clip.top && cy < clip.bottom)
        dc.canvas->SetPixel(cx, cy, color);
}
// Blends `color` over the pixel with coverage 0..255.
void Blend(DeviceContext& dc, const RECT& clip, int x, int y, COLORREF color, int coverage);
void FillArea(DeviceContext& dc, const RECT& clip, RECT area, COLORREF color);

}  // namespace luma::gdi::detail
