// Draws two sample dialogs (English and Japanese) with every control kind, in
// the states a person meets (enabled, disabled, focused, checked, pressed),
// into a PNG file, to look at.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "platform/control_look.h"

using namespace luma::gdi;

namespace {

// A 32 x 32 icon: a printer-like picture on magenta (transparent).
std::vector<unsigned char> SampleIcon() {
    // A 40-byte header, then 32 rows of 96 bytes, 3112 bytes in all. 32 * 3 = 96 is already a
    // multiple of four, so the rows need no padding.
    std::vector<unsigned char> data(40 + 32 * 32 * 3);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = 32;
    h.biHeight = 32;
    h.biPlanes = 1;
    h.biBitCount = 24;
    // Copying the header avoids treating the byte buffer as a structure, which would raise
    // alignment and aliasing questions.
    std::memcpy(data.data(), &h, sizeof h);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            unsigned char* p = data.data() + 40 + (31 - y) * 96 + x * 3;  // bottom-up
            COLORREF c = RGB(255, 0, 255);
            // Later lines win where the ranges overlap: (10, 11) lies in both this one and the
            // next and ends up white. Pixels that no line claims stay magenta.
            if (y >= 10 && y < 24 && x >= 3 && x < 29) c = RGB(90, 90, 110);
            if (y >= 4 && y < 12 && x >= 8 && x < 24) c = RGB(255, 255, 255);
            if (y >= 20 && y < 29 && x >= 8 && x < 24) c = RGB(250, 250, 240);
            if (y == 14 && x >= 22 && x < 26) c = RGB(0, 200, 0);
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    }
    return data;
}

// The wording of one dialog in one language. It is filled by position in main, so a new or moved
// member has to be matched in both initialisers there. An "&" marks the letter after it as the
// access key.
struct Texts {
    std::u16string caption, group, check, check2, radio1, radio2, label, edit, combo, ok, cancel,
        apply, tabs[3], disabledLabel;
};

// Paints one dialog with its upper left corner at the given canvas point. The frame goes through a
// context over the whole box, then the controls through a second one whose origin is the client
// corner, so their rectangles are relative to the client area. The icon is passed on as a bare
// pointer and has to stay valid until the controls have been painted.
void Dialog(Canvas& canvas, POINT at, const std::u16string& face, int points, const Texts& t,
            const void* icon) {
    const int width = 500, height = 400;
    ControlLook frame{ControlKind::DialogFrame, RECT{0, 0, width, height}};
    frame.text = t.caption;
    frame.style = 0x00C00000 | 0x00080000 | 0x00400000;
    frame.fontFace = face;
    frame.fontPointSize = points;
    HDC whole = CreateCanvasDC(canvas, at, RECT{at.x, at.y, at.x + width, at.y + height});
    PaintControl(whole, frame);
    DeleteCanvasDC(whole);
    // Taken from the same style value as the painted frame, so that the client corner agrees with
    // the border and caption drawn above.
    const FrameMetrics m = DialogFrameMetrics(frame.style);
    const POINT client{at.x + m.border, at.y + m.border + m.captionHeight};
    // The window ends at the inner side of the border, so no control can paint over the frame.
    HDC dc =
        CreateCanvasDC(canvas, client,
                       RECT{client.x, client.y, at.x + width - m.border, at.y + height - m.border});
    // Gives every control the dialog's font. It returns a copy, on which the code below sets the
    // state to be shown.
    auto look = [&](ControlKind kind, RECT r, std::u16string text = {}) {
        ControlLook l{kind, r, std::move(text)};
        l.fontFace = face;
        l.fontPointSize = points;
        return l;
    };
    std::vector<ControlLook> controls;
    auto tab = look(ControlKind::TabStrip, RECT{6, 6, 488, 330});
    tab.tabs = {t.tabs[0], t.tabs[1], t.tabs[2]};
    tab.currentTab = 1;
    tab.focused = true;
    // Painted at once instead of being queued, so that the controls inside its rectangle land on
    // top of it.
    PaintControl(dc, tab);

    controls.push_back(look(ControlKind::GroupBox, RECT{16, 36, 236, 150}, t.group));
    auto c1 = look(ControlKind::CheckBox, RECT{26, 56, 226, 72}, t.check);
    c1.checked = true;
    c1.focused = true;
    controls.push_back(c1);
    controls.push_back(look(ControlKind::CheckBox, RECT{26, 76, 226, 92}, t.check2));
    // The same wording as the box above, now checked and disabled, so the two states can be
    // compared.
    auto c3 = look(ControlKind::CheckBox, RECT{26, 96, 226, 112}, t.check2);
    c3.enabled = false;
    c3.checked = true;
    controls.push_back(c3);
    auto r1 = look(ControlKind::RadioButton, RECT{26, 116, 120, 132}, t.radio1);
    r1.checked = true;
    controls.push_back(r1);
    auto r2 = look(ControlKind::RadioButton, RECT{124, 116, 226, 132}, t.radio2);
    r2.enabled = false;
    controls.push_back(r2);

    controls.push_back(look(ControlKind::Static, RECT{250, 40, 330, 56}, t.label));
    auto e1 = look(ControlKind::Edit, RECT{334, 36, 400, 57}, u"240");
    e1.style = 0x40000000 | 0x00800000;
    e1.focused = true;
    e1.selEnd = -1;
    controls.push_back(e1);
    // Joins the edit box at x = 400 and has the same top and bottom. Its position, 240, is the
    // upper end of its range and the number shown in the box.
    auto ud = look(ControlKind::UpDown, RECT{400, 36, 416, 57});
    ud.rangeMin = 1;
    ud.rangeMax = 240;
    ud.pos = 240;
    ud.pressedPart = 1;
    controls.push_back(ud);
    auto e2 = look(ControlKind::Edit, RECT{334, 62, 416, 83}, u"100");
    e2.style = 0x40000000 | 0x00800000;
    e2.enabled = false;
    controls.push_back(e2);
    auto lbl2 = look(ControlKind::Static, RECT{250, 66, 330, 82}, t.disabledLabel);
    lbl2.enabled = false;
    controls.push_back(lbl2);

    // The combo rectangles overlap: this one reaches down to 200 while the next starts at 118.
    // They are painted in the order queued, so a later one lies over an earlier one.
    auto cb = look(ControlKind::ComboList, RECT{250, 92, 476, 200}, t.combo);
    controls.push_back(cb);
    auto cb2 = look(ControlKind::ComboList, RECT{250, 118, 476, 200}, t.combo);
    cb2.focused = true;
    controls.push_back(cb2);
    auto cb3 = look(ControlKind::ComboList, RECT{250, 144, 476, 250}, t.combo);
    cb3.enabled = false;
    controls.push_back(cb3);

    // Three track bars: one with a tick spacing, one focused at the low end of its range, one
    // disabled. Position 40 in -128 to 128 is 168 of 256 steps, about two thirds of the way.
    auto tb = look(ControlKind::TrackBar, RECT{16, 160, 236, 186});
    tb.rangeMin = -128;
    tb.rangeMax = 128;
    tb.pos = 40;
    tb.tickFrequency = 32;
    tb.style = 0x40000000 | 1;
    controls.push_back(tb);
    auto tb2 = look(ControlKind::TrackBar, RECT{16, 190, 236, 216});
    tb2.rangeMin = -5;
    tb2.rangeMax = 5;
    tb2.pos = -5;
    tb2.style = 0x40000000 | 1;
    tb2.focused = true;
    controls.push_back(tb2);
    auto tb3 = look(ControlKind::TrackBar, RECT{16, 220, 236, 246});
    tb3.rangeMin = -5;
    tb3.rangeMax = 5;
    tb3.pos = 3;
    tb3.style = 0x40000000 | 1;
    tb3.enabled = false;
    controls.push_back(tb3);

    auto ic = look(ControlKind::Icon, RECT{250, 180, 282, 212});
    ic.iconBits = icon;
    // Has to equal the size that SampleIcon allocates, header included.
    ic.iconSize = 40 + 32 * 32 * 3;
    controls.push_back(ic);
    auto bAbout = look(ControlKind::PushButton, RECT{300, 180, 390, 203}, u"A&bout...");
    bAbout.focused = true;
    controls.push_back(bAbout);
    auto bPressed = look(ControlKind::PushButton, RECT{300, 208, 390, 231}, t.check2);
    bPressed.pressed = true;
    controls.push_back(bPressed);
    auto bOff = look(ControlKind::PushButton, RECT{396, 208, 476, 231}, t.radio2);
    bOff.enabled = false;
    controls.push_back(bOff);
    // Seven pieces joined into one long text for a box 460 pixels wide and 44 high, which has room
    // for more than one line.
    auto st = look(ControlKind::Static, RECT{16, 256, 476, 300},
                   t.caption + u": " + t.group + u" " + t.check + u" " + t.label + u" " + t.combo +
                       u" " + t.group + u" " + t.check);
    controls.push_back(st);

    controls.push_back(look(ControlKind::DefPushButton, RECT{248, 340, 322, 363}, t.ok));
    controls.push_back(look(ControlKind::PushButton, RECT{328, 340, 402, 363}, t.cancel));
    auto apply = look(ControlKind::PushButton, RECT{408, 340, 482, 363}, t.apply);
    apply.enabled = false;
    controls.push_back(apply);
    // The group box was queued first, so the check boxes and radio buttons inside it are painted
    // over it.
    for (const auto& c : controls) PaintControl(dc, c);
    PaintMessageBoxIcon(dc, 20, 300, 0x10);
    PaintMessageBoxIcon(dc, 60, 300, 0x20);
    PaintMessageBoxIcon(dc, 100, 300, 0x30);
    PaintMessageBoxIcon(dc, 140, 300, 0x40);
    DeleteCanvasDC(dc);
}

// The tone-curve graph and the preview strips, drawn with the calls the curve
// editor uses.
void CurveEditor(Canvas& canvas, POINT at) {
    const int width = 300, height = 380;
    // One context serves both frame and graph, so the coordinates below count from the frame's
    // outer corner, not from a client corner as in Dialog.
    HDC dc = CreateCanvasDC(canvas, at, RECT{at.x, at.y, at.x + width, at.y + height});
    ControlLook frame{ControlKind::DialogFrame, RECT{0, 0, width, height}, u"Fine Adjust"};
    frame.style = 0x00C00000 | 0x00400000 | 0x00080000;
    frame.fontFace = u"MS Sans Serif";
    PaintControl(dc, frame);
    const int L = 22, T = 40, R = L + 256, B = T + 256;
    HPEN solid = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, solid);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Right and bottom are exclusive, so the outline falls on columns L - 1 and R and on rows T -
    // 1 and B. The 256 x 256 square inside stays free of it.
    Rectangle(dc, L - 1, T - 1, R + 1, B + 1);
    SelectObject(dc, dotted);
    // In transparent mode the gaps of the dotted pen keep the white below them.
    const int mode = SetBkMode(dc, TRANSPARENT);
    for (int k = 1; k <= 3; ++k) {
        // A quarter of 256 is 64, so the lines stand 64, 128 and 192 pixels into the square.
        MoveToEx(dc, L + k * (R - L) / 4, T, nullptr);
        LineTo(dc, L + k * (R - L) / 4, B);
        MoveToEx(dc, L, T + k * (B - T) / 4, nullptr);
        LineTo(dc, R, T + k * (B - T) / 4);
    }
    SetBkMode(dc, mode);
    // Two light curves with a width-0 pen, one full-colour curve with markers.
    const COLORREF light[2] = {RGB(125, 255, 200), RGB(100, 160, 255)};
    HRGN clip = CreateRectRgn(L, T, R, B);
    for (int c = 0; c < 3; ++c) {
        HPEN pen = CreatePen(PS_SOLID, c < 2 ? 0 : 1, c < 2 ? light[c] : RGB(255, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        // Markers at the ends of the curve reach past the square: the one at 0 starts at L - 2,
        // and the one at 255 would end at L + 258. The clip keeps them off the frame.
        SelectClipRgn(dc, clip);
        // Maps an input of 0 to 255 to an output in the same range. The first curve sags below the
        // diagonal, the second bulges above it, the third waves around it. Adding 0.5 rounds
        // before the cut to int: an input of 128 gives 64 on the first curve and 192 on the
        // second. The clamp keeps the result within the graph's rows.
        auto table = [c](int i) {
            const double x = i / 255.0;
            const double y = c == 0   ? x * x
                             : c == 1 ? 1 - (1 - x) * (1 - x)
                                      : x + 0.15 * std::sin(x * 6.283);
            return std::clamp(static_cast<int>(y * 255 + 0.5), 0, 255);
        };
        // Canvas rows grow downwards, so the value is taken from 255: output 0 lands on the lowest
        // row, B - 1, and 255 on row T.
        MoveToEx(dc, L, T + 255 - table(0), nullptr);
        for (int i = 1; i < 256; ++i) LineTo(dc, L + i, T + 255 - table(i));
        if (c == 2)
            for (int px : {0, 64, 128, 192, 255}) {
                // Turning y over swaps the corners: y - 3 becomes the lower edge, T + 258 - py,
                // and y + 2 the upper one, T + 253 - py. The marker covers five rows with the
                // curve point in the middle.
                const int py = table(px);
                // Corners (x - 2, y - 3) and (x + 3, y + 2), mapped onto the graph.
                Rectangle(dc, L + (px - 2) * (R - L) / 256, T + (255 - (py - 3)) * (B - T) / 256,
                          L + (px + 3) * (R - L) / 256, T + (255 - (py + 2)) * (B - T) / 256);
            }
        SelectClipRgn(dc, nullptr);
        // The pen and brush made for this curve must be out of the context before they are
        // deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
    DeleteObject(clip);
    // Each pass of the loop ended by selecting the old pen, so neither of these two is still in
    // use.
    DeleteObject(solid);
    DeleteObject(dotted);
    // Ramps of 256 columns, bottom-up, stretched into the strips.
    const COLORREF tint[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    for (int s = 0; s < 4; ++s) {
        // A row is 256 * 3 = 768 bytes, a multiple of four, so no padding is needed.
        std::vector<unsigned char> bits(256 * 3 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 256; ++x) {
                unsigned char* p = bits.data() + (y * 256 + x) * 3;
                // Column 0 is black and column 255 has the full tint. The product is at most 255 *
                // 255 = 65025, which int holds before the division brings it back into a byte.
                p[0] = static_cast<unsigned char>(GetBValue(tint[s]) * x / 255);
                p[1] = static_cast<unsigned char>(GetGValue(tint[s]) * x / 255);
                p[2] = static_cast<unsigned char>(GetRValue(tint[s]) * x / 255);
            }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = 256;
        info.bmiHeader.biHeight = 20;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        SetStretchBltMode(dc, COLORONCOLOR);
        // Columns are copied one to one, while 20 equal rows shrink to 16. The four strips stack
        // without gaps from B + 8 to B + 72, which is 368 and still inside the height of 380.
        StretchDIBits(dc, L, B + 8 + s * 16, 256, 16, 0, 0, 256, 20, bits.data(), &info,
                      DIB_RGB_COLORS, SRCCOPY);
    }
    DeleteCanvasDC(dc);
}

}  // namespace

// Returns 0 when the picture is written, 1 when writing fails, and 2 for bad arguments.
int main(int argc, char** argv) {
    // Either the output name alone, or the name with all five zoom values.
    if (argc != 2 && argc != 7) {
        std::fprintf(stderr, "usage: gdi_sample_dialog OUT.png [ZOOM X Y WIDTH HEIGHT]\n");
        return 2;
    }
    // Both dialogs are 500 wide and the curve editor 300. Starting at x = 10, 530 and 1050, the
    // last one ends at 1350, which leaves a margin of 10.
    Canvas canvas(1360, 420, RGB(58, 110, 165));
    // Kept in a variable because both Dialog calls read the icon through its address.
    const std::vector<unsigned char> icon = SampleIcon();
    Texts en{u"Printing Preferences",
             u"Options",
             u"Con&tinuous print",
             u"&Margin cut",
             u"&Portrait",
             u"&Landscape",
             u"&Copies :",
             u"",
             u"W (152x229mm)",
             u"OK",
             u"Cancel",
             u"&Apply",
             {u"Paper", u"Options", u"Color Adjust"},
             u"&Scaling :"};
    // The same order of members as above. Most access letters stand in brackets after the Japanese
    // word.
    Texts ja{u"印刷設定",
             u"オプション",
             u"連続印刷(&T)",
             u"マージンカット(&M)",
             u"縦(&P)",
             u"横(&L)",
             u"部数(&C) :",
             u"",
             u"W (152x229mm)",
             u"OK",
             u"キャンセル",
             u"適用(&A)",
             {u"用紙", u"オプション", u"色調整"},
             u"拡大縮小(&S) :"};
    Dialog(canvas, POINT{10, 10}, u"MS Shell Dlg", 8, en, icon.data());
    Dialog(canvas, POINT{530, 10}, u"MS UI Gothic", 9, ja, icon.data());
    CurveEditor(canvas, POINT{1050, 10});
    if (argc == 7) {
        // An enlarged part, to look at single pixels.
        const int zoom = std::atoi(argv[2]), x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
        const int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
        // atoi turns a word that is not a number into 0, which is refused here for the zoom and
        // the size. At zoom 16 a side may be at most 256 source pixels, since 256 * 16 = 4096.
        if (zoom < 1 || zoom > 16 || w < 1 || h < 1 || w * zoom > 4096 || h * zoom > 4096) return 2;
        Canvas part(w * zoom, h * zoom);
        // Integer division repeats each source pixel in a square block: at zoom 4, columns 0 to 3
        // all read x0 and columns 4 to 7 read x0 + 1.
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                part.SetPixel(x, y, canvas.Pixel(x0 + x / zoom, y0 + y / zoom));
        // The enlarged part takes the place of the full picture, so the one WritePng call below
        // serves both cases.
        canvas = std::move(part);
    }
    std::string error;
    if (!WritePng(canvas, argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
