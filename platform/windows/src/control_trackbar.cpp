// Track bars: a thumb on a channel, moved by keys, clicks and drags; the
// parent hears of every move by WM_HSCROLL (WM_VSCROLL when vertical).
#include <algorithm>

#include "controls_internal.h"
#include "paint_support.h"
#include "platform/control_look.h"
#include "platform/controls.h"

namespace luma::windows {
namespace {

// Keeps the range, position and step sizes of a track bar and turns keys, clicks and drags into
// moves. A move by the user goes through MoveTo, which clamps and repaints, and then Scroll, which
// tells the parent. The TBM_ messages change the same state without telling the parent. Scroll
// sends synchronously and the parent may destroy the control in its handler, so code that goes on
// afterwards looks the window up again from its handle. Painting and hit testing both use LookOf,
// so the thumb that is hit is the thumb that is drawn.
struct TrackData : ControlData {
    int min = 0;
    int max = 100;
    int pos = 0;
    int page = 20;
    int line = 1;
    int ticFreq = 1;
    // Set while the thumb is held. A press sets either this or paging, which stands for a press
    // beside the thumb, and the release clears both.
    bool dragging = false;
    bool paging = false;
};

TrackData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<TrackData>();
    return static_cast<TrackData&>(*w.data);
}

bool Vertical(const Window& w) { return (w.style & TBS_VERT) != 0; }

// The position travels for the two thumb codes alone and has 16 bits: 70000 would arrive as 4464.
// A parent that needs the full value asks with TBM_GETPOS.
void Scroll(Window& w, WORD code) {
    if (!w.parent) return;
    WORD pos =
        (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(Data(w).pos) : 0;
    SendMessageW(w.parent, Vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos),
                 reinterpret_cast<LPARAM>(w.handle));
}

void MoveTo(Window& w, int pos) {
    TrackData& d = Data(w);
    // std::clamp needs a low bound no greater than the high one. With min 50 and max 10 both
    // bounds become 50, so the position settles at min.
    int clamped = std::clamp(pos, d.min, std::max(d.min, d.max));
    if (clamped != d.pos) {
        d.pos = clamped;
        Invalidate(w);
    }
}

gdi::ControlLook LookOf(Window& w) {
    TrackData& d = Data(w);
    gdi::ControlLook look{};
    look.kind = gdi::ControlKind::TrackBar;
    look.rect = ClientRect(w);
    look.enabled = IsEnabledChain(w);
    look.focused = Model::Get().focus == w.handle;
    look.rangeMin = d.min;
    look.rangeMax = d.max;
    look.pos = d.pos;
    // A frequency of 0 stands for no ticks in the look.
    look.tickFrequency = (w.style & TBS_AUTOTICKS) ? d.ticFreq : 0;
    look.style = w.style;
    look.fontFace = DialogFontFace(w, &look.fontPointSize);
    return look;
}

// Left and up lower the position, right and down raise it, whatever the orientation. The parent
// hears the code and then TB_ENDTRACK even when the thumb is already at the end and doesn't move.
void Key(Window& w, int vk) {
    TrackData& d = Data(w);
    WORD code;
    int target;
    switch (vk) {
        case VK_LEFT:
        case VK_UP:
            code = TB_LINEUP;
            target = d.pos - d.line;
            break;
        case VK_RIGHT:
        case VK_DOWN:
            code = TB_LINEDOWN;
            target = d.pos + d.line;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP;
            target = d.pos - d.page;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN;
            target = d.pos + d.page;
            break;
        case VK_HOME:
            code = TB_TOP;
            target = d.min;
            break;
        case VK_END:
            code = TB_BOTTOM;
            target = d.max;
            break;
        default:
            // Other keys leave before code and target are read, as neither has been given a value.
            return;
    }
    // Copied now, because w may be a dead reference once the first Scroll returns.
    HWND handle = w.handle;
    MoveTo(w, target);
    Scroll(w, code);
    if (Window* again = W(handle)) Scroll(*again, TB_ENDTRACK);
}

}  // namespace

void TrackBarRangePos(const Window& w, int* min, int* max, int* pos) {
    *min = *max = *pos = 0;
    // The class test guards the cast. Any other window, or one without data, reports zeros.
    if (w.className != TRACKBAR_CLASSW || !w.data) return;
    const TrackData& d = static_cast<const TrackData&>(*w.data);
    *min = d.min;
    *max = d.max;
    *pos = d.pos;
}

// Plays a whole drag in one call, with the parent messages in the order a mouse drag sends them:
// track, final position, end. They go out even if the position stays the same.
void TrackBarSlide(Window& w, int pos) {
    if (!IsEnabledChain(w)) return;
    HWND handle = w.handle;
    MoveTo(w, pos);
    Scroll(w, TB_THUMBTRACK);
    if (Window* again = W(handle)) Scroll(*again, TB_THUMBPOSITION);
    if (Window* again = W(handle)) Scroll(*again, TB_ENDTRACK);
}

LRESULT TrackBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    // This reference points into the window's data and dies with it, so cases that may lose the
    // window must not use it afterwards.
    TrackData& d = Data(*w);
    // For the messages that call this, wParam is the redraw flag. TBM_SETTICFREQ carries the
    // frequency there, so it invalidates by itself.
    auto redraw = [&] {
        if (wParam) Invalidate(*w);
    };
    switch (message) {
        case TBM_GETPOS:
            return d.pos;
        case TBM_GETRANGEMIN:
            return d.min;
        case TBM_GETRANGEMAX:
            return d.max;
        case TBM_SETPOS:
            d.pos = std::clamp(static_cast<int>(lParam), d.min, std::max(d.min, d.max));
            redraw();
            return 0;
        case TBM_SETRANGE:
            // The casts to short restore the sign: a low word of 0xFFF6 becomes -10.
            d.min = static_cast<short>(LOWORD(lParam));
            d.max = static_cast<short>(HIWORD(lParam));
            d.pos = std::clamp(d.pos, d.min, std::max(d.min, d.max));
            redraw();
            return 0;
        case TBM_SETRANGEMIN:
            d.min = static_cast<int>(lParam);
            // A new limit drags the position along: at position 10, a minimum of 30 moves it to
            // 30.
            d.pos = std::clamp(d.pos, d.min, std::max(d.min, d.max));
            redraw();
            return 0;
        case TBM_SETRANGEMAX:
            d.max = static_cast<int>(lParam);
            d.pos = std::clamp(d.pos, d.min, std::max(d.min, d.max));
            redraw();
            return 0;
        case TBM_SETTICFREQ:
            d.ticFreq = static_cast<int>(wParam);
            Invalidate(*w);
            return 0;
        case TBM_CLEARTICS:
            redraw();
            return 0;
        case TBM_SETTIC:
            return TRUE;
        case TBM_SETPAGESIZE: {
            int old = d.page;
            d.page = static_cast<int>(lParam);
            return old;
        }
        case TBM_GETPAGESIZE:
            return d.page;
        case TBM_SETLINESIZE: {
            int old = d.line;
            d.line = static_cast<int>(lParam);
            return old;
        }
        case TBM_GETLINESIZE:
            return d.line;
        case WM_KEYDOWN:
            Key(*w, static_cast<int>(wParam));
            return 0;
        case WM_LBUTTONDOWN: {
            SetFocus(window);
            // Focus handlers may have destroyed the window, so both it and its data are fetched
            // again.
            if ((w = W(window)) == nullptr) return 0;
            TrackData& t = Data(*w);
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT thumb = gdi::TrackBarThumbRect(LookOf(*w));
            SetCapture(window);
            if (p.x >= thumb.left && p.x < thumb.right && p.y >= thumb.top && p.y < thumb.bottom) {
                t.dragging = true;
                return 0;
            }
            t.paging = true;
            // A click at x 40 with the thumb starting at 60 is before it: position 50 and page 20
            // give 30, reported as TB_PAGEUP.
            bool before = Vertical(*w) ? p.y < thumb.top : p.x < thumb.left;
            MoveTo(*w, before ? t.pos - t.page : t.pos + t.page);
            Scroll(*w, before ? TB_PAGEUP : TB_PAGEDOWN);
            return 0;
        }
        case WM_MOUSEMOVE:
            if (d.dragging) {
                int next = gdi::TrackBarPositionAt(
                    LookOf(*w), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                // Mouse moves that map to the same position send nothing, so the parent hears of
                // real changes only.
                if (next != d.pos) {
                    MoveTo(*w, next);
                    Scroll(*w, TB_THUMBTRACK);
                }
            }
            return 0;
        case WM_LBUTTONUP: {
            // The flags are copied and cleared first, since releasing the capture and telling the
            // parent can both run code that ends the window.
            bool dragging = d.dragging, paging = d.paging;
            d.dragging = d.paging = false;
            if (GetCapture() == window) ReleaseCapture();
            if ((w = W(window)) == nullptr) return 0;
            // A drag reports its final position before the end; a click beside the thumb sent its
            // page code on the press and needs the end alone.
            if (dragging) Scroll(*w, TB_THUMBPOSITION);
            if ((w = W(window)) != nullptr && (dragging || paging)) Scroll(*w, TB_ENDTRACK);
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT:
            PaintLook(window, LookOf(*w));
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace luma::windows
