// The four message-box icons, drawn rather than loaded: stop, question,
// exclamation and information, 32 x 32 pixels.
#include <algorithm>
#include <cstdlib>

#include "look_drawing.h"

namespace luma::gdi {

namespace {

// Draws a message-box icon straight into a context with its top left corner at x, y.
// PaintMessageBoxIcon picks the icon from the style bits, then builds it from a Disc or a triangle
// of pixels, with a Glyph or a pixel cross on top. The helpers create their GDI objects, select
// them and delete them again within one call.
constexpr UINT kIconMask = 0x000000F0;
constexpr UINT kIconHand = 0x00000010;
constexpr UINT kIconQuestion = 0x00000020;
constexpr UINT kIconExclamation = 0x00000030;
constexpr UINT kIconAsterisk = 0x00000040;

void Disc(HDC dc, int x, int y, COLORREF fill, COLORREF edge) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, edge);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Leaves a margin of one pixel on each side of the 32 x 32 square.
    Ellipse(dc, x + 1, y + 1, x + 31, y + 31);
    // The old objects go back first, because a brush or pen must not be deleted while it is
    // selected.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(brush);
    DeleteObject(pen);
}

void Glyph(HDC dc, int x, int y, const char16_t* text, COLORREF color) {
    // A negative height asks for characters 22 pixels high, not for a cell of that height.
    HFONT font = CreateFontW(-22, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"MS Sans Serif");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    RECT r{x, y, x + 32, y + 32};
    DrawTextW(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

}  // namespace

void PaintMessageBoxIcon(HDC dc, int x, int y, UINT iconStyle) {
    // The mask drops the other style bits; a value without a known icon draws nothing.
    switch (iconStyle & kIconMask) {
        case kIconHand: {
            Disc(dc, x, y, RGB(220, 0, 0), RGB(128, 0, 0));
            // A white cross, three pixels thick.
            for (int k = 9; k < 23; ++k)
                for (int w = -1; w <= 1; ++w) {
                    // The two strokes mirror each other: at k = 9 they cover columns 8 to 10 and
                    // 21 to 23.
                    look::Pixel(dc, x + k + w, y + k, RGB(255, 255, 255));
                    look::Pixel(dc, x + 31 - k + w, y + k, RGB(255, 255, 255));
                }
            break;
        }
        case kIconQuestion:
            Disc(dc, x, y, RGB(255, 255, 255), RGB(0, 0, 0));
            Glyph(dc, x, y, u"?", RGB(0, 0, 255));
            break;
        case kIconExclamation:
            // A yellow triangle with a black rim.
            for (int row = 0; row < 28; ++row) {
                // The triangle widens by one pixel per side every second row: row 0 covers columns
                // 15 and 16, row 27 covers 2 to 29.
                const int half = row / 2 + 1;
                for (int col = 16 - half; col < 16 + half; ++col) {
                    const bool rim = row == 27 || col == 16 - half || col == 16 + half - 1;
                    look::Pixel(dc, x + col, y + 2 + row, rim ? RGB(0, 0, 0) : RGB(255, 255, 0));
                }
            }
            // Three rows lower than the other glyphs, towards the wide part of the triangle.
            Glyph(dc, x, y + 3, u"!", RGB(0, 0, 0));
            break;
        case kIconAsterisk:
            Disc(dc, x, y, RGB(255, 255, 255), RGB(0, 0, 0));
            Glyph(dc, x, y, u"i", RGB(0, 0, 255));
            break;
        default:
            break;
    }
}

}  // namespace luma::gdi
