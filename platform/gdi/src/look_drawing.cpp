/*
 * Builds the controls' look from a few GDI calls. Nearly all shapes come down to Fill: lines are
 * fills one pixel thick, rings are four lines, and the raised and sunken edges are two nested
 * rings in system colours. Text goes through a FontScope, which must be alive while text is
 * measured or drawn, as the text functions use whatever font the device context holds. Disabled
 * text and arrows are drawn twice, a light copy one pixel down and right and then the grey one
 * over it.
 */
#include "look_drawing.h"

#include <algorithm>

namespace luma::gdi::look {

COLORREF Sys(int index) { return GetSysColor(index); }

// The right and bottom edges are excluded, as FillRect does, and the line helpers count on that.
// The brush exists for this call only.
void Fill(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Pixel(HDC dc, int x, int y, COLORREF color) { SetPixel(dc, x, y, color); }

void HLine(HDC dc, int x0, int x1, int y, COLORREF color) {
    Fill(dc, RECT{x0, y, x1, y + 1}, color);
}

void VLine(HDC dc, int x, int y0, int y1, COLORREF color) {
    Fill(dc, RECT{x, y0, x + 1, y1}, color);
}

// The bottom and right lines run full length while the top and left stop one pixel short, so the
// top-right and bottom-left corners take the second colour. On a 4 by 3 ring the top line covers x
// 0 to 2 and the bottom one 0 to 3. Empty or inverted rectangles draw nothing.
void Ring(HDC dc, const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
    if (r.right - r.left < 1 || r.bottom - r.top < 1) return;
    HLine(dc, r.left, r.right - 1, r.top, topLeft);
    VLine(dc, r.left, r.top, r.bottom - 1, topLeft);
    HLine(dc, r.left, r.right, r.bottom - 1, bottomRight);
    VLine(dc, r.right - 1, r.top, r.bottom, bottomRight);
}

// Does not clamp: a rectangle narrower than twice the inset comes out inverted, which Ring then
// ignores.
RECT Inset(const RECT& r, int by) {
    return RECT{r.left + by, r.top + by, r.right - by, r.bottom - by};
}

void RaisedEdge(HDC dc, const RECT& r) {
    Ring(dc, r, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
    Ring(dc, Inset(r, 1), Sys(COLOR_3DLIGHT), Sys(COLOR_BTNSHADOW));
}

void SunkenEdge(HDC dc, const RECT& r) {
    Ring(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    Ring(dc, Inset(r, 1), Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
}

// Two frames one pixel apart make the groove. The dark one must come second, because the frames
// cross near the top-right and bottom-left corners and it has to win there.
void Etched(HDC dc, const RECT& r) {
    const RECT inner{r.left + 1, r.top + 1, r.right, r.bottom};
    const RECT outer{r.left, r.top, r.right - 1, r.bottom - 1};
    HBRUSH light = CreateSolidBrush(Sys(COLOR_BTNHIGHLIGHT));
    HBRUSH shadow = CreateSolidBrush(Sys(COLOR_BTNSHADOW));
    FrameRect(dc, &inner, light);
    FrameRect(dc, &outer, shadow);
    DeleteObject(light);
    DeleteObject(shadow);
}

// The initialisers run in the order the members are declared, so the font exists before it is
// selected. A point size of zero or less falls back to 8.
FontScope::FontScope(HDC dc, const ControlLook& look, bool bold)
    : dc_(dc),
      font_(CreateDialogFont(look.fontFace, look.fontPointSize > 0 ? look.fontPointSize : 8,
                             bold ? FW_BOLD : FW_NORMAL)),
      previous_(SelectObject(dc, font_)) {
    SIZE size{};
    GetTextExtentPoint32W(dc, u"Ag", 2, &size);
    lineHeight_ = size.cy;
}

FontScope::~FontScope() {
    // The old font must go back first: DeleteObject refuses an object that is still selected, and
    // the font would stay in the handle table.
    SelectObject(dc_, previous_);
    DeleteObject(font_);
}

// Takes r by value, so nothing DrawTextW does to it reaches the caller. The transparent mode and
// the text colour stay set on the device context afterwards.
void Text(HDC dc, const std::u16string& text, RECT r, UINT format, COLORREF color) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

void ControlText(HDC dc, const std::u16string& text, RECT r, UINT format, bool enabled) {
    if (enabled) {
        Text(dc, text, r, format, Sys(COLOR_BTNTEXT));
        return;
    }
    RECT shadow{r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
    Text(dc, text, shadow, format, Sys(COLOR_BTNHIGHLIGHT));
    Text(dc, text, r, format, Sys(COLOR_GRAYTEXT));
}

SIZE TextSize(HDC dc, const std::u16string& text, UINT format) {
    // Generous bounds, so that the measured size follows from the text and not from a control's
    // width.
    RECT r{0, 0, 10000, 10000};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

namespace {
// Stacks lines that shrink by one pixel at each end, from base to tip. Size 7 gives half = 4 and
// spans of 7, 5, 3 and 1; size 4 gives 4 and 2, a blunt tip. Down and Right step forward from the
// base, Up and Left step backward.
void ArrowShape(HDC dc, const RECT& r, Arrow arrow, int size, COLORREF color, int shift) {
    const int half = (size + 1) / 2;  // rows of the triangle
    const int cx = (r.left + r.right) / 2 + shift;
    const int cy = (r.top + r.bottom) / 2 + shift;
    for (int k = 0; k < half; ++k) {
        const int span = size - 2 * k;  // pixels in this row of the triangle
        if (span <= 0) break;
        switch (arrow) {
            case Arrow::Down:
                HLine(dc, cx - size / 2 + k, cx - size / 2 + k + span, cy - half / 2 + k, color);
                break;
            case Arrow::Up:
                HLine(dc, cx - size / 2 + k, cx - size / 2 + k + span, cy + half / 2 - k, color);
                break;
            case Arrow::Right:
                VLine(dc, cx - half / 2 + k, cy - size / 2 + k, cy - size / 2 + k + span, color);
                break;
            case Arrow::Left:
                VLine(dc, cx + half / 2 - k, cy - size / 2 + k, cy - size / 2 + k + span, color);
                break;
        }
    }
}
}  // namespace

void DrawArrow(HDC dc, const RECT& r, Arrow arrow, int size, bool enabled) {
    if (enabled) {
        ArrowShape(dc, r, arrow, size, Sys(COLOR_BTNTEXT), 0);
    } else {
        // The light copy goes first, so that the shadow-coloured arrow covers it except along the
        // lower right.
        ArrowShape(dc, r, arrow, size, Sys(COLOR_BTNHIGHLIGHT), 1);
        ArrowShape(dc, r, arrow, size, Sys(COLOR_BTNSHADOW), 0);
    }
}

void FocusRect(HDC dc, const RECT& r) { DrawFocusRect(dc, &r); }

// Rectangles that do not overlap give an inverted result, not a zeroed one: spans 0 to 5 and 8 to
// 12 yield left 8 and right 5.
RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

void OffsetText(RECT& r, int by) {
    r.left += by;
    r.top += by;
    r.right += by;
    r.bottom += by;
}

}  // namespace luma::gdi::look
