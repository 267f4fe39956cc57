// Push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "look_drawing.h"
#include "looks.h"

namespace luma::gdi::look {

// Paints the button family from a ControlLook; nothing is kept between calls, so pressed, checked,
// focused and enabled all arrive with the look. Push buttons, check boxes and radio buttons go
// from background to edge or mark, then caption, then focus rectangle, each step drawing over the
// last. For the two marked kinds, MarkRect and CaptionRect split the control and must be given the
// same mark size, and Caption then draws the text. Measuring and drawing text both depend on the
// font selected in the DC, so a FontScope stays alive across both.
void PaintPushButton(HDC dc, const ControlLook& l) {
    RECT r = l.rect;
    const bool isDefault = l.isDefault || l.kind == ControlKind::DefPushButton;
    Fill(dc, r, Sys(COLOR_BTNFACE));
    if (isDefault || l.pressed) {
        // The default button wears an extra black frame.
        Ring(dc, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
        // The edge drawn next moves in by one pixel, so that it does not cover the black frame.
        if (isDefault) r = Inset(r, 1);
    }
    if (l.pressed) {
        Ring(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
    } else {
        RaisedEdge(dc, r);
    }
    FontScope font(dc, l);
    RECT text = Inset(r, 3);
    if (l.pressed) OffsetText(text, 1);
    // Centred unless exactly one alignment bit is set: with both, the masked value is 0x0300,
    // which matches neither test below.
    UINT format = DT_CENTER;
    if ((l.style & kBsHorizontalMask) == kBsLeft) format = DT_LEFT;
    if ((l.style & kBsHorizontalMask) == kBsRight) format = DT_RIGHT;
    if (l.style & kBsMultiline) {
        // DT_CALCRECT draws nothing but overwrites the rectangle it is given, hence the copy.
        RECT measure = text;
        DrawTextW(dc, l.text.c_str(), static_cast<int>(l.text.size()), &measure,
                  format | DT_WORDBREAK | DT_CALCRECT);
        const int height = measure.bottom - measure.top;
        // DT_VCENTER works only with DT_SINGLELINE, so wrapped text is centred by hand: 26 pixels
        // of text in a 40-pixel area start 7 lower. Text taller than the area stays at the top.
        text.top += std::max(0, (text.bottom - text.top - height) / 2);
        ControlText(dc, l.text, text, format | DT_WORDBREAK, l.enabled);
    } else {
        ControlText(dc, l.text, text, format | DT_VCENTER | DT_SINGLELINE, l.enabled);
    }
    if (l.focused) FocusRect(dc, Inset(r, 3));
}

namespace {

// The box or dot beside the caption, then the caption with its focus rectangle.
RECT CaptionRect(const ControlLook& l, int markSize) {
    // Four pixels separate mark and text: with a 13-pixel mark in a control spanning 0 to 100, the
    // text runs from 17 to 100, or from 0 to 83 with kBsLeftText.
    RECT text = l.rect;
    if (l.style & kBsLeftText) {
        text.right -= markSize + 4;
    } else {
        text.left += markSize + 4;
    }
    return text;
}

// Centres the mark vertically, rounding down: 13 pixels in a height of 20 start at 3.
RECT MarkRect(const ControlLook& l, int markSize) {
    const int top = l.rect.top + (l.rect.bottom - l.rect.top - markSize) / 2;
    const int left = (l.style & kBsLeftText) ? l.rect.right - markSize : l.rect.left;
    return RECT{left, top, left + markSize, top + markSize};
}

void Caption(HDC dc, const ControlLook& l, RECT text) {
    FontScope font(dc, l);
    UINT format = DT_LEFT;
    if ((l.style & kBsHorizontalMask) == kBsRight) format = DT_RIGHT;
    // Unlike on a push button, no alignment bits means left here, and centring needs both bits.
    if ((l.style & kBsHorizontalMask) == (kBsLeft | kBsRight)) format = DT_CENTER;
    const bool multiline = (l.style & kBsMultiline) != 0;
    if (multiline) {
        RECT measure = text;
        DrawTextW(dc, l.text.c_str(), static_cast<int>(l.text.size()), &measure,
                  format | DT_WORDBREAK | DT_CALCRECT);
        text.top +=
            std::max<LONG>(0, (text.bottom - text.top - (measure.bottom - measure.top)) / 2);
        ControlText(dc, l.text, text, format | DT_WORDBREAK, l.enabled);
    } else {
        ControlText(dc, l.text, text, format | DT_VCENTER | DT_SINGLELINE, l.enabled);
    }
    if (l.focused && !l.text.empty()) {
        // Around the caption itself, one pixel out.
        const SIZE size = TextSize(dc, l.text, multiline ? DT_WORDBREAK : DT_SINGLELINE);
        // Repeats the alignment DrawTextW applied, to find where the text really begins. Wrapped
        // text needs no vertical step, as text.top was already moved above.
        int left = text.left;
        if (format == DT_RIGHT) left = text.right - size.cx;
        if (format == DT_CENTER) left = text.left + (text.right - text.left - size.cx) / 2;
        const int top = multiline ? text.top : text.top + (text.bottom - text.top - size.cy) / 2;
        FocusRect(
            dc, Intersect(RECT{left - 1, top - 1, left + size.cx + 1, top + size.cy + 1}, l.rect));
    }
}

}  // namespace

void PaintCheckBox(HDC dc, const ControlLook& l) {
    Fill(dc, l.rect, Sys(COLOR_BTNFACE));
    const RECT box = MarkRect(l, 13);
    SunkenEdge(dc, box);
    const bool grey = !l.enabled || l.pressed;
    // The two-pixel edge leaves a 9 by 9 inside; the 7 by 7 tick, starting 3 pixels into the box,
    // keeps one pixel clear all round.
    Fill(dc, Inset(box, 2), grey ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW));
    if (l.checked) {
        // The classic tick, seven pixels square.
        static constexpr const char* tick[7] = {"......X", ".....XX", "X...XXX", "XX.XXX.",
                                                "XXXXX..", ".XXX...", "..X...."};
        const COLORREF color = l.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 7; ++x)
                if (tick[y][x] == 'X') Pixel(dc, box.left + 3 + x, box.top + 3 + y, color);
    }
    Caption(dc, l, CaptionRect(l, 13));
}

void PaintRadioButton(HDC dc, const ControlLook& l) {
    Fill(dc, l.rect, Sys(COLOR_BTNFACE));
    const RECT mark = MarkRect(l, 12);
    // S shadow, H highlight, D dark shadow, L light, W the inside.
    static constexpr const char* ring[12] = {"....SSSS....", "..SSDDDDSS..", ".SDDWWWWDDH.",
                                             ".SDWWWWWWLH.", "SDWWWWWWWWLH", "SDWWWWWWWWLH",
                                             "SDWWWWWWWWLH", "SDWWWWWWWWLH", ".SDWWWWWWLH.",
                                             ".HLLWWWWLLH.", "..HHLLLLHH..", "....HHHH...."};
    const bool grey = !l.enabled || l.pressed;
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            COLORREF c;
            switch (ring[y][x]) {
                case 'S':
                    c = Sys(COLOR_BTNSHADOW);
                    break;
                case 'H':
                    c = Sys(COLOR_BTNHIGHLIGHT);
                    break;
                case 'D':
                    c = Sys(COLOR_3DDKSHADOW);
                    break;
                case 'L':
                    c = Sys(COLOR_3DLIGHT);
                    break;
                case 'W':
                    c = grey ? Sys(COLOR_BTNFACE) : Sys(COLOR_WINDOW);
                    break;
                default:
                    // Dots in the pattern lie outside the circle; this continues the x loop, so
                    // the background stays and c is never used unset.
                    continue;
            }
            Pixel(dc, mark.left + x, mark.top + y, c);
        }
    }
    if (l.checked) {
        static constexpr const char* dot[4] = {".XX.", "XXXX", "XXXX", ".XX."};
        const COLORREF color = l.enabled ? Sys(COLOR_WINDOWTEXT) : Sys(COLOR_GRAYTEXT);
        // The 4 by 4 dot sits in the middle of the 12-pixel mark, since (12 - 4) / 2 = 4.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                if (dot[y][x] == 'X') Pixel(dc, mark.left + 4 + x, mark.top + 4 + y, color);
    }
    Caption(dc, l, CaptionRect(l, 12));
}

void PaintGroupBox(HDC dc, const ControlLook& l) {
    FontScope font(dc, l);
    // The frame's top edge runs through the middle of the caption line: a line height of 13 puts
    // it 6 pixels down.
    const int lineTop = l.rect.top + font.LineHeight() / 2;
    Etched(dc, RECT{l.rect.left, lineTop, l.rect.right, l.rect.bottom});
    if (l.text.empty()) return;
    const SIZE size = TextSize(dc, l.text, DT_SINGLELINE);
    // Two pixels of padding on either side of the text: a 40-pixel caption clears 8 to 52 and its
    // text starts at 10.
    RECT caption{l.rect.left + 8, l.rect.top, l.rect.left + 8 + size.cx + 4,
                 l.rect.top + font.LineHeight()};
    // A long caption is cut short so that the frame's right corner remains.
    caption.right = std::min(caption.right, l.rect.right - 2);
    // The caption interrupts the frame.
    Fill(dc, caption, Sys(COLOR_BTNFACE));
    ControlText(dc, l.text, RECT{caption.left + 2, caption.top, caption.right, caption.bottom},
                DT_LEFT | DT_SINGLELINE, l.enabled);
}

}  // namespace luma::gdi::look
