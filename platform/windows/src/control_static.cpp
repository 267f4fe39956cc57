// Static controls: text, icons, frames and rectangles.
#include "controls_internal.h"
#include "paint_support.h"
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/resource.h"

namespace luma::windows {
namespace {

// Implements static controls, which show text, a frame, an icon or a bitmap and can report clicks.
// One resource id per window serves icons and bitmaps alike; SetStaticIcon or STM_SETICON stores
// it, and painting looks the resource up again each time. ResourceBits finds the bytes, and Bitmap
// checks them before their header is used for sizing or drawing. Bitmaps are drawn by PaintBitmap,
// while the other types fill a ControlLook for PaintLook.
struct StaticData : ControlData {
    int iconId = 0;
    bool pressed = false;
};

StaticData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<StaticData>();
    return static_cast<StaticData&>(*w.data);
}

const void* ResourceBits(const Window& w, int id, int type, std::size_t* size) {
    *size = 0;
    // Id 0 means that no image is set. The size is already 0 then, as it is when the resource is
    // not found.
    if (!id) return nullptr;
    HINSTANCE module = w.instance;
    // A control without an instance of its own borrows that of its nearest ancestor that has one.
    if (!module)
        for (const Window* at = &w; at; at = at->parent ? W(at->parent) : nullptr)
            if (at->instance) {
                module = at->instance;
                break;
            }
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
    if (!found) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

}  // namespace

int StaticIconId(const Window& w) {
    if (w.className != WC_STATICW || !w.data) return 0;
    return static_cast<const StaticData&>(*w.data).iconId;
}

// A bitmap resource (BITMAPINFOHEADER, its colour table when it has one, and
// its pixels), or null when the bytes are not a whole one.
const BITMAPINFOHEADER* Bitmap(const Window& w, int id) {
    std::size_t size = 0;
    const void* bits = ResourceBits(w, id, 2 /* RT_BITMAP */, &size);
    // The size has to be checked before any header field is read.
    if (!bits || size < sizeof(BITMAPINFOHEADER)) return nullptr;
    const auto* header = static_cast<const BITMAPINFOHEADER*>(bits);
    const std::optional<std::size_t> table = gdi::DibColorTableBytes(*header);
    // Besides ruling out absurd sizes, the height bounds make the negation of a negative height
    // below well defined.
    if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size || !table ||
        header->biWidth <= 0 || header->biWidth > 4096 || header->biHeight == 0 ||
        header->biHeight > 4096 || header->biHeight < -4096)
        return nullptr;
    // Rows are padded to whole 32-bit units: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    std::size_t stride =
        ((static_cast<std::size_t>(header->biWidth) * header->biBitCount + 31) / 32) * 4;
    // A negative height marks a top-down bitmap; the row count is its absolute value.
    std::size_t rows =
        static_cast<std::size_t>(header->biHeight < 0 ? -header->biHeight : header->biHeight);
    // Header, colour table and all rows must fit in the resource, because PaintBitmap reads that
    // far without checking again.
    if (header->biSize + *table + stride * rows > size) return nullptr;
    return header;
}

void PaintBitmap(Window& w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w.handle, &ps);
    const BITMAPINFOHEADER* header = Bitmap(w, Data(w).iconId);
    if (dc && header) {
        LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
        // Draws at the bitmap's own size from the client origin. The pixels follow the header and
        // colour table, the same layout that Bitmap measured.
        StretchDIBits(dc, 0, 0, header->biWidth, height, 0, 0, header->biWidth, height,
                      reinterpret_cast<const BYTE*>(header) + header->biSize +
                          gdi::DibColorTableBytes(*header).value_or(0),
                      reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, SRCCOPY);
    }
    // Runs even when there is no bitmap to draw, since each BeginPaint needs its EndPaint.
    EndPaint(w.handle, &ps);
}

// Stores the id for any static but resizes only bitmap ones. If the bitmap is missing or
// malformed, the window keeps its size.
void SetStaticIcon(Window& w, int iconId) {
    Data(w).iconId = iconId;
    // A bitmap static takes the size of its bitmap.
    if ((w.style & SS_TYPEMASK) == SS_BITMAP && !(w.style & SS_CENTERIMAGE))
        if (const BITMAPINFOHEADER* header = Bitmap(w, iconId)) {
            LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
            w.rect.right = w.rect.left + header->biWidth;
            w.rect.bottom = w.rect.top + height;
        }
}

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    switch (message) {
        case WM_CREATE:
            Data(*w);
            return 0;
        case STM_GETICON:
            // Images are known by resource id here, so STM_GETICON and STM_SETICON carry an id
            // rather than an icon handle.
            return Data(*w).iconId;
        case STM_SETICON:
            Data(*w).iconId = static_cast<int>(wParam);
            Invalidate(*w);
            return 0;
        case WM_LBUTTONDOWN:
            Data(*w).pressed = true;
            // Capture brings the button release to this window even when the pointer has left it.
            SetCapture(window);
            return 0;
        case WM_LBUTTONUP:
            if (Data(*w).pressed) {
                // The press is cleared and the capture released before the parent is told, because
                // its handler may destroy this window.
                Data(*w).pressed = false;
                ReleaseCapture();
                if (w->style & SS_NOTIFY) NotifyParent(*w, STN_CLICKED);
            }
            return 0;
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT: {
            // PaintBitmap does its own BeginPaint and EndPaint, so this case must return before
            // PaintLook.
            if ((w->style & SS_TYPEMASK) == SS_BITMAP) {
                PaintBitmap(*w);
                return 0;
            }
            gdi::ControlLook look{};
            bool icon = (w->style & SS_TYPEMASK) == SS_ICON;
            look.kind = icon ? gdi::ControlKind::Icon : gdi::ControlKind::Static;
            look.rect = ClientRect(*w);
            look.text = w->text;
            look.enabled = IsEnabledChain(*w);
            look.style = w->style;
            look.fontFace = DialogFontFace(*w, &look.fontPointSize);
            if (icon) {
                look.iconId = Data(*w).iconId;
                look.iconBits = ResourceBits(*w, look.iconId, 3 /* RT_ICON */, &look.iconSize);
            }
            PaintLook(window, look);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace luma::windows
