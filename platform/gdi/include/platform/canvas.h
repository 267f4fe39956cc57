// The off-screen picture every window is drawn into, the device contexts made
// on it, its PNG file, and the dialog base units of a font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/gdi.h"

namespace luma::gdi {

// Top-down RGB, three bytes per pixel, rows without padding.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    Canvas() = default;
    // Sizes are limited to 16384 pixels a side; larger ones give an empty canvas.
    Canvas(int width, int height, COLORREF fill = RGB(255, 255, 255));

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // CLR_INVALID outside the canvas.
    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
};

// A device context drawing onto the canvas. Its pixel (0, 0) is the canvas
// pixel `origin`; nothing is drawn outside `clip` (canvas pixels, right and
// bottom exclusive) nor outside the canvas. The canvas must outlive the
// context. Returns null when the canvas is empty.
HDC CreateCanvasDC(Canvas& canvas, POINT origin, RECT clip);
// Frees the context; the objects it had selected stay with their owners.
void DeleteCanvasDC(HDC dc);

// Writes the canvas as an 8-bit RGB PNG: into a file beside `path`, renamed
// over it only when complete. On failure returns false and, when `error` is
// given, one line naming the file and the cause.
bool WritePng(const Canvas& canvas, const std::string& path, std::string* error);

// The average character width (of "A".."Z" and "a".."z", rounded) and the
// character height in pixels of the font the face and point size give at 96
// dots per inch; a dialog unit is x * cx / 4 and y * cy / 8 pixels.
SIZE DialogBaseUnits(const std::u16string& face, int pointSize);

// Whether the fonts text needs are there (DejaVu Sans, Noto Sans CJK JP);
// when not, `error` names the missing one. Without them every text call fails
// and nothing is drawn in a stand-in font.
bool TextFontsAvailable(std::string* error);

// The bytes of the colour table that follows a device-independent bitmap's
// header (1-, 4- and 8-bit pictures: biClrUsed entries, or all; none for 24
// and 32 bits), or nothing for a depth StretchDIBits does not draw or a
// table longer than the pixels can index.
std::optional<std::size_t> DibColorTableBytes(const BITMAPINFOHEADER& header);

// The font a dialog of that face and point size uses (a handle the caller
// deletes with DeleteObject).
HFONT CreateDialogFont(const std::u16string& face, int pointSize, int weight = FW_NORMAL);

}  // namespace luma::gdi
