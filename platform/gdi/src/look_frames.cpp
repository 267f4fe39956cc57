// Statics, icons, tab strips, the dialog frame, message-box icons, and the
// dispatch by kind.
#include <algorithm>
#include <cstring>

#include "look_drawing.h"
#include "looks.h"

namespace luma::gdi::look {

// Paints statics, icons, tab strips and dialog frames, and holds the entry point for every control
// kind. PaintControl rejects empty rectangles, saves the DC, clips to the control, hands over to
// one painter and restores the DC. Geometry that callers also need is computed once and shared:
// TabRects serves both PaintTabStrip and TabStripItemRects, and DialogFrameMetrics feeds both
// PaintDialogFrame and DialogFrameCloseButton, so what is drawn and what is reported stay in step.
// Painters rely on later drawing covering earlier drawing, so the order of their calls matters.
void PaintStatic(HDC dc, const ControlLook& l) {
    // The low five bits are one number, not flags; the flags sit above them. Style 0x1001 is type
    // 1, centred, with the sunken flag. Types handled in the switch return at once and so ignore
    // text and flags.
    const DWORD type = l.style & kSsTypeMask;
    RECT r = l.rect;
    switch (type) {
        case kSsIcon:
            PaintIcon(dc, l);
            return;
        case kSsBlackRect:
            Fill(dc, r, Sys(COLOR_WINDOWFRAME));
            return;
        case kSsGrayRect:
            Fill(dc, r, Sys(COLOR_BTNSHADOW));
            return;
        case kSsWhiteRect:
            Fill(dc, r, Sys(COLOR_WINDOW));
            return;
        case kSsBlackFrame:
            Ring(dc, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
            return;
        case kSsGrayFrame:
            Ring(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNSHADOW));
            return;
        case kSsWhiteFrame:
            Ring(dc, r, Sys(COLOR_WINDOW), Sys(COLOR_WINDOW));
            return;
        case kSsEtchedHorz:
            // The groove is a shadow line with a highlight below it, two pixels at the top
            // whatever the rectangle's height.
            HLine(dc, r.left, r.right, r.top, Sys(COLOR_BTNSHADOW));
            HLine(dc, r.left, r.right, r.top + 1, Sys(COLOR_BTNHIGHLIGHT));
            return;
        case kSsEtchedVert:
            VLine(dc, r.left, r.top, r.bottom, Sys(COLOR_BTNSHADOW));
            VLine(dc, r.left + 1, r.top, r.bottom, Sys(COLOR_BTNHIGHLIGHT));
            return;
        case kSsEtchedFrame:
            Etched(dc, r);
            return;
        default:
            break;
    }
    Fill(dc, r, Sys(COLOR_BTNFACE));
    if (l.style & kSsSunken) {
        Ring(dc, r, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
        // Keeps the text off the ring just drawn.
        r = Inset(r, 1);
    }
    UINT format = DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS;
    if (type == kSsCenter) format = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    if (type == kSsRight) format = DT_RIGHT | DT_WORDBREAK | DT_EXPANDTABS;
    if (type == kSsSimple || type == kSsLeftNoWordWrap)
        format = DT_LEFT | DT_SINGLELINE | DT_EXPANDTABS;
    // DT_VCENTER has no effect on wrapped text, so word breaking gives way to a single line here,
    // whatever type was chosen above.
    if (l.style & kSsCenterImage) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    // With DT_NOPREFIX an ampersand is drawn as itself instead of underlining the next character.
    if (l.style & kSsNoPrefix) format |= DT_NOPREFIX;
    FontScope font(dc, l);
    ControlText(dc, l.text, r, format, l.enabled);
}

// Draws a packed bitmap, header first and pixels straight after, at its own size from the
// control's top left corner. It is not scaled, and the background is left for whoever painted
// before. Missing or unsupported data draws nothing.
void PaintIcon(HDC dc, const ControlLook& l) {
    if (!l.iconBits) return;
    BITMAPINFOHEADER h;
    // Copied out because iconBits is untyped memory that need not be aligned for the header
    // struct.
    std::memcpy(&h, l.iconBits, sizeof h);
    // Only uncompressed 24-bit pictures up to 256 pixels a side pass. A biSize above the struct's
    // size is accepted, as the pixels are located by biSize. The limits also keep the size
    // arithmetic below small.
    if (h.biSize < sizeof h || h.biBitCount != 24 || h.biCompression != BI_RGB || h.biWidth <= 0 ||
        h.biWidth > 256 || h.biHeight == 0 || h.biHeight > 256 || h.biHeight < -256)
        return;
    const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16, a width of 32 takes exactly 96.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    // For 32 by 32 with a 40-byte header this is 40 + 96 * 32 = 3112 bytes.
    const std::size_t needed = h.biSize + stride * static_cast<std::size_t>(height);
    if (l.iconSize != 0 && l.iconSize < needed) return;
    const auto* pixels = static_cast<const BYTE*>(l.iconBits) + h.biSize;
    for (int y = 0; y < height; ++y) {
        // A positive height means the rows are stored bottom up, so at height 32 screen row 0
        // comes from stored row 31. A negative height means top down.
        const std::size_t stored =
            h.biHeight > 0 ? static_cast<std::size_t>(height - 1 - y) : static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const BYTE* p = pixels + stored * stride + static_cast<std::size_t>(x) * 3;
            // Pixels are stored blue, green, red.
            const COLORREF c = RGB(p[2], p[1], p[0]);
            if (c == RGB(255, 0, 255)) continue;  // magenta is transparent
            Pixel(dc, l.rect.left + x, l.rect.top + y, c);
        }
    }
}

namespace {

// Used for the tabs and for the top of the panel below them, which have to meet.
int TabHeight(int lineHeight) { return lineHeight + 7; }

// Lays the tabs out from left to right, in the order of l.tabs. The control's font must already be
// selected in dc, because the widths come from measuring the text.
std::vector<RECT> TabRects(HDC dc, const ControlLook& l, int lineHeight) {
    std::vector<RECT> rects;
    int x = l.rect.left + 2;
    const int height = TabHeight(lineHeight);
    for (const auto& tab : l.tabs) {
        const SIZE size = TextSize(dc, tab, DT_SINGLELINE);
        // Six pixels on either side of the text, and at least 40 in all: 20 pixels of text give
        // 40, 50 give 62.
        const int width = std::max<int>(size.cx + 12, 40);
        rects.push_back(RECT{x, l.rect.top + 2, x + width, l.rect.top + height});
        x += width;
    }
    // An index outside the list, such as -1, leaves every tab at its normal size.
    if (l.currentTab >= 0 && l.currentTab < static_cast<int>(rects.size())) {
        RECT& current = rects[static_cast<std::size_t>(l.currentTab)];
        // The current tab grows two pixels to the left, right and top, and one down over the
        // panel's first row. Its neighbours keep their places, so it overlaps them.
        current = RECT{current.left - 2, l.rect.top, current.right + 2, l.rect.top + height + 1};
    }
    return rects;
}

}  // namespace

void PaintTabStrip(HDC dc, const ControlLook& l) {
    FontScope font(dc, l);
    const int height = TabHeight(font.LineHeight());
    Fill(dc, l.rect, Sys(COLOR_BTNFACE));
    const RECT panel{l.rect.left, l.rect.top + height, l.rect.right, l.rect.bottom};
    Ring(dc, panel, Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_3DDKSHADOW));
    Ring(dc, Inset(panel, 1), Sys(COLOR_3DLIGHT), Sys(COLOR_BTNSHADOW));
    const std::vector<RECT> rects = TabRects(dc, l, font.LineHeight());
    auto drawTab = [&](std::size_t i) {
        const RECT t = rects[i];
        const bool current = static_cast<int>(i) == l.currentTab;
        // Wipes whatever lies under the tab, which for the current one includes its neighbours'
        // edges.
        Fill(dc, RECT{t.left + 1, t.top + 1, t.right - 1, t.bottom}, Sys(COLOR_BTNFACE));
        // Top and left light, right dark, the upper corners cut.
        HLine(dc, t.left + 2, t.right - 2, t.top, Sys(COLOR_BTNHIGHLIGHT));
        Pixel(dc, t.left + 1, t.top + 1, Sys(COLOR_BTNHIGHLIGHT));
        VLine(dc, t.left, t.top + 2, t.bottom, Sys(COLOR_BTNHIGHLIGHT));
        Pixel(dc, t.right - 2, t.top + 1, Sys(COLOR_3DDKSHADOW));
        VLine(dc, t.right - 1, t.top + 2, t.bottom, Sys(COLOR_3DDKSHADOW));
        VLine(dc, t.right - 2, t.top + 2, t.bottom, Sys(COLOR_BTNSHADOW));
        if (current) {
            // The raised tab opens into the panel.
            HLine(dc, t.left + 1, t.right - 2, panel.top, Sys(COLOR_BTNFACE));
            // The panel has two rings, so a second row must be cleared; this one lies just below
            // the tab's own rectangle.
            HLine(dc, t.left + 1, t.right - 2, panel.top + 1, Sys(COLOR_BTNFACE));
        }
        RECT text{t.left + 1, t.top + 1, t.right - 2, t.bottom - (current ? 1 : 0)};
        ControlText(dc, l.tabs[i], text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, l.enabled);
        if (current && l.focused) {
            const SIZE size = TextSize(dc, l.tabs[i], DT_SINGLELINE);
            // Works out the place DT_CENTER and DT_VCENTER gave the text, so the focus rectangle
            // fits around it.
            const int left = text.left + (text.right - text.left - size.cx) / 2;
            const int top = text.top + (text.bottom - text.top - size.cy) / 2;
            FocusRect(dc, RECT{left - 2, top, left + size.cx + 2, top + size.cy + 1});
        }
    };
    // The current tab is drawn after all the others, or their edges would cut into the part where
    // it overlaps them.
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (static_cast<int>(i) != l.currentTab) drawTab(i);
    if (l.currentTab >= 0 && l.currentTab < static_cast<int>(rects.size()))
        drawTab(static_cast<std::size_t>(l.currentTab));
}

void PaintDialogFrame(HDC dc, const ControlLook& l) {
    const FrameMetrics m = DialogFrameMetrics(l.style);
    RECT r = l.rect;
    if (m.border >= 3) {
        Ring(dc, r, Sys(COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
        Ring(dc, Inset(r, 1), Sys(COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
        Ring(dc, Inset(r, 2), Sys(COLOR_BTNFACE), Sys(COLOR_BTNFACE));
    } else if (m.border == 1) {
        Ring(dc, r, Sys(COLOR_WINDOWFRAME), Sys(COLOR_WINDOWFRAME));
    }
    r = Inset(r, m.border);
    if (m.captionHeight > 0) {
        // The gradient takes all caption rows but the last, which becomes a separator line in the
        // face colour: 18 and 1 of the 19.
        const RECT bar{r.left, r.top, r.right, r.top + m.captionHeight - 1};
        const COLORREF from = l.active ? Sys(COLOR_ACTIVECAPTION) : Sys(COLOR_INACTIVECAPTION);
        const COLORREF to =
            l.active ? Sys(COLOR_GRADIENTACTIVECAPTION) : Sys(COLOR_GRADIENTINACTIVECAPTION);
        const int width = std::max<int>(1, bar.right - bar.left);
        for (int x = bar.left; x < bar.right; ++x) {
            const int t = x - bar.left;
            // Linear blend in int, so a channel may also fall: from 10 to 110 over 200 columns,
            // column 100 gives 60.
            auto mix = [&](int a, int b) { return static_cast<BYTE>(a + (b - a) * t / width); };
            VLine(dc, x, bar.top, bar.bottom,
                  RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                      mix(GetBValue(from), GetBValue(to))));
        }
        HLine(dc, r.left, r.right, bar.bottom, Sys(COLOR_BTNFACE));
        // The 22 pixels on the right leave a 4-pixel gap before the close button, which starts 18
        // from the bar's end. They are kept free even without a button.
        RECT text{bar.left + 4, bar.top, bar.right - 22, bar.bottom};
        if (const RECT close = DialogFrameCloseButton(l.rect, l.style); close.right > close.left) {
            Fill(dc, close, Sys(COLOR_BTNFACE));
            RaisedEdge(dc, close);
            const int cx = (close.left + close.right) / 2 - 4,
                      cy = (close.top + close.bottom) / 2 - 4;
            // Two diagonals over eight rows, each two pixels wide, make the cross.
            for (int k = 0; k < 8; ++k) {
                for (int w = 0; w < 2; ++w) {
                    Pixel(dc, cx + k + w, cy + k, Sys(COLOR_BTNTEXT));
                    Pixel(dc, cx + 7 - k + w, cy + k, Sys(COLOR_BTNTEXT));
                }
            }
        }
        FontScope font(dc, l, true);
        Text(dc, l.text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
             l.active ? Sys(COLOR_CAPTIONTEXT) : Sys(COLOR_INACTIVECAPTIONTEXT));
        // Moves past caption and separator, so that the fill below covers only the dialog's
        // inside.
        r.top += m.captionHeight;
    }
    Fill(dc, r, Sys(COLOR_BTNFACE));
}

}  // namespace luma::gdi::look

namespace luma::gdi {

FrameMetrics DialogFrameMetrics(DWORD style) {
    FrameMetrics m{0, 0};
    // A modal frame has the dialog border even without a caption.
    if ((style & look::kWsDlgFrame) || ((style & look::kDsModalFrame) && !(style & look::kWsChild)))
        m.border = 3;
    else if (style & look::kWsBorder)
        m.border = 1;
    // kWsCaption is the border and dialog-frame bits together, so both must be set: 0x00800000
    // alone gives a one-pixel border and no caption. A caption therefore always comes with a
    // border of 3.
    if ((style & look::kWsCaption) == look::kWsCaption) m.captionHeight = 19;
    return m;
}

// Takes the whole window's rectangle, not the caption's. For a captioned frame from (0, 0) with a
// width of 200, the bar is 3, 3, 197, 21 and the button 179, 5, 195, 19. Without a caption or
// system menu the result is an empty rectangle, which callers can test for.
RECT DialogFrameCloseButton(const RECT& frame, DWORD style) {
    const FrameMetrics m = DialogFrameMetrics(style);
    if (m.captionHeight == 0 || !(style & look::kWsSysMenu)) return RECT{};
    const RECT bar{frame.left + m.border, frame.top + m.border, frame.right - m.border,
                   frame.top + m.border + m.captionHeight - 1};
    return RECT{bar.right - 18, bar.top + 2, bar.right - 2, bar.bottom - 2};
}

std::vector<RECT> TabStripItemRects(const ControlLook& look) {
    // Measuring text needs a DC, but nothing is drawn, so one pixel is enough.
    Canvas scratch(1, 1);
    HDC dc = CreateCanvasDC(scratch, POINT{0, 0}, RECT{0, 0, 1, 1});
    std::vector<RECT> rects;
    {
        // The inner block ends the FontScope before the DC it refers to is deleted.
        look::FontScope font(dc, look);
        rects = look::TabRects(dc, look, font.LineHeight());
    }
    DeleteCanvasDC(dc);
    return rects;
}

void PaintControl(HDC dc, const ControlLook& look) {
    if (look.rect.right <= look.rect.left || look.rect.bottom <= look.rect.top) return;
    const int saved = SaveDC(dc);
    // A control never paints outside its rectangle.
    IntersectClipRect(dc, look.rect.left, look.rect.top, look.rect.right, look.rect.bottom);
    switch (look.kind) {
        case ControlKind::Static:
            look::PaintStatic(dc, look);
            break;
        case ControlKind::Icon:
            look::PaintIcon(dc, look);
            break;
        case ControlKind::PushButton:
        case ControlKind::DefPushButton:
            look::PaintPushButton(dc, look);
            break;
        case ControlKind::CheckBox:
            look::PaintCheckBox(dc, look);
            break;
        case ControlKind::RadioButton:
            look::PaintRadioButton(dc, look);
            break;
        case ControlKind::GroupBox:
            look::PaintGroupBox(dc, look);
            break;
        case ControlKind::Edit:
            look::PaintEdit(dc, look);
            break;
        case ControlKind::ComboList:
            look::PaintCombo(dc, look);
            break;
        case ControlKind::UpDown:
            look::PaintUpDown(dc, look);
            break;
        case ControlKind::TrackBar:
            look::PaintTrackBar(dc, look);
            break;
        case ControlKind::TabStrip:
            look::PaintTabStrip(dc, look);
            break;
        case ControlKind::DialogFrame:
            look::PaintDialogFrame(dc, look);
            break;
        case ControlKind::Custom:
            break;  // the window paints itself
    }
    // Drops the clip and any other DC state the painter changed. SaveDC returns 0 on failure, and
    // then there is nothing to restore.
    if (saved > 0) RestoreDC(dc, saved);
}

}  // namespace luma::gdi
