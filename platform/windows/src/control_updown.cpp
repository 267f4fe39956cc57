// Up-down controls: a position in a range, written into the buddy edit.
#include <algorithm>
#include <cstdio>
#include <string>

#include "controls_internal.h"
#include "paint_support.h"
#include "platform/controls.h"

namespace luma::windows {
namespace {

// Keeps a number within a range and, with UDS_SETBUDDYINT, mirrors it in the text of a buddy
// window. The buddy is attached by UpDownCreated or UDM_SETBUDDY. UpDownStep takes over what was
// typed there, asks the parent by UDN_DELTAPOS, then stores the new position, rewrites the text
// and sends the scroll messages. The position therefore lives in two places, and the text wins
// whenever it holds a valid number. Notices and text changes can run foreign code, so the step
// looks its window up again after them.
struct UpDownData : ControlData {
    int min = 100;  // the platform's default range runs from 100 down to 0
    int max = 0;
    int pos = 0;
    int base = 10;
    // Kept as a handle and looked up with W at each use, so no pointer to the buddy is held.
    HWND buddy = nullptr;
    // 1 while the up half is held, -1 for the down half, 0 for neither.
    int pressed = 0;
};

UpDownData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<UpDownData>();
    return static_cast<UpDownData&>(*w.data);
}

// The range may run backwards, as the default does: min 100 and max 0 give a low end of 0 and a
// high end of 100.
int Low(const UpDownData& d) { return std::min(d.min, d.max); }
int High(const UpDownData& d) { return std::max(d.min, d.max); }

std::u16string Format(const Window& w, int value) {
    // The data must exist already; unlike Data, this does not create it.
    const UpDownData& d = static_cast<const UpDownData&>(*w.data);
    std::string digits;
    if (d.base == 16) {
        char buffer[16];
        // Hex shows the low 16 bits, padded to four digits: 255 becomes 0x00FF and -1 becomes
        // 0xFFFF.
        std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(value) & 0xFFFFu);
        digits = buffer;
    } else {
        // Widened before the sign is dropped, because the lowest int has no positive counterpart
        // in int.
        digits = std::to_string(value < 0 ? -static_cast<long long>(value)
                                          : static_cast<long long>(value));
        // Commas go in from the right: 1234567 becomes 1234,567 and then 1,234,567. The minus sign
        // is added afterwards; were it counted as a digit, -123 would come out as -,123.
        if (!(w.style & UDS_NOTHOUSANDS))
            for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
                digits.insert(static_cast<std::size_t>(at), 1, ',');
        if (value < 0) digits.insert(0, 1, '-');
    }
    return std::u16string(digits.begin(), digits.end());
}

// The buddy's number; false when its text is no number in the range.
bool ReadBuddy(const Window& w, int* value) {
    const UpDownData& d = static_cast<const UpDownData&>(*w.data);
    Window* b = W(d.buddy);
    if (!b) return false;
    std::u16string t;
    // Commas are dropped wherever they stand, so 1,234 reads as 1234.
    for (char16_t c : b->text)
        if (c != u',') t += c;
    std::size_t i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    bool negative = false;
    // Steps over either sign, but only a minus makes the number negative.
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
    long long v = 0;
    std::size_t digits = 0;
    int radix = d.base == 16 ? 16 : 10;
    // The 0x prefix is optional. On its own it leaves no digits and fails below.
    if (radix == 16 && i + 1 < t.size() && t[i] == u'0' && (t[i + 1] == u'x' || t[i + 1] == u'X'))
        i += 2;
    for (; i < t.size(); ++i, ++digits) {
        char16_t c = t[i];
        int digit = (c >= u'0' && c <= u'9')                  ? c - u'0'
                    : (radix == 16 && c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (radix == 16 && c >= u'A' && c <= u'F') ? c - u'A' + 10
                                                              : -1;
        if (digit < 0) break;
        v = v * radix + digit;
        // Checked at each digit, so v can't overflow its 64 bits however long the text is.
        if (v > 0x7FFFFFFFLL) return false;
    }
    while (i < t.size() && t[i] == u' ') ++i;
    // The whole text must be used up: an empty text or 12a is refused, while spaces around the
    // number are fine.
    if (digits == 0 || i != t.size()) return false;
    if (negative) v = -v;
    if (v < Low(d) || v > High(d)) return false;
    *value = static_cast<int>(v);
    return true;
}

// Does nothing without UDS_SETBUDDYINT or a living buddy. Setting the text can run other code, so
// callers must look w up again before using it further.
void WriteBuddy(Window& w) {
    UpDownData& d = Data(w);
    if (!(w.style & UDS_SETBUDDYINT) || !W(d.buddy)) return;
    auto text = Format(w, d.pos);
    SetWindowTextW(d.buddy, text.c_str());
}

void AttachBuddy(Window& w, HWND buddy) {
    UpDownData& d = Data(w);
    // The old buddy is unlinked first, so that its arrow keys no longer lead to this control.
    if (Window* old = W(d.buddy)) SetEditUpDown(*old, nullptr);
    d.buddy = buddy;
    Window* b = W(buddy);
    // A null or dead handle therefore just detaches.
    if (!b) return;
    if (w.style & UDS_ARROWKEYS) SetEditUpDown(*b, w.handle);
    if (w.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
        // The arrows sit on the buddy's edge, which gives them room.
        LONG width = w.rect.right - w.rect.left;
        if (w.style & UDS_ALIGNRIGHT) {
            // The pair fills the buddy's old span with 2 pixels of overlap. For a buddy from 0 to
            // 100 and arrows 20 wide, the buddy ends at 82 and the arrows run from 80 to 100. The
            // left case mirrors this.
            b->rect.right -= width - 2;
            w.rect =
                RECT{b->rect.right - 2, b->rect.top, b->rect.right - 2 + width, b->rect.bottom};
        } else {
            b->rect.left += width - 2;
            w.rect = RECT{b->rect.left + 2 - width, b->rect.top, b->rect.left + 2, b->rect.bottom};
        }
    }
    // Shows the current position in the new buddy at once.
    WriteBuddy(w);
}

void Scrolled(Window& w, WORD code) {
    if (!w.parent) return;
    UINT message = (w.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The position is cut to 16 bits; UDM_GETPOS32 gives the full one.
    SendMessageW(w.parent, message, MAKEWPARAM(code, static_cast<WORD>(Data(w).pos)),
                 reinterpret_cast<LPARAM>(w.handle));
}

}  // namespace

void UpDownStep(Window& w, bool up) {
    if (!IsEnabledChain(w)) return;
    HWND handle = w.handle;
    UpDownData& d = Data(w);
    int read = 0;
    // What the user typed becomes the starting point. Text that is no number in the range is
    // passed over and the last position counts.
    if ((w.style & UDS_SETBUDDYINT) && ReadBuddy(w, &read)) d.pos = read;
    // Up means towards max, so in the default range from 100 down to 0 it subtracts.
    int step = (d.max >= d.min) ? 1 : -1;
    int delta = up ? step : -step;
    int next = d.pos + delta;
    if (next < Low(d) || next > High(d)) {
        // In a range of 0 to 100, up from 100 gives 101. Without UDS_WRAP that is clamped back to
        // 100 and the step ends below; with it, the position jumps to 0.
        if (!(w.style & UDS_WRAP)) {
            next = std::clamp(next, Low(d), High(d));
        } else {
            next = next < Low(d) ? High(d) : Low(d);
        }
    }
    if (next == d.pos) return;  // at the end of the range, nothing moves
    NMUPDOWN notice{};
    notice.hdr.code = UDN_DELTAPOS;
    notice.iPos = d.pos;
    // The difference really made, after clamping or wrapping: a wrap from 100 to 0 reports -100.
    notice.iDelta = next - d.pos;
    // A nonzero answer from the parent forbids the move, and nothing has been changed yet.
    if (SendNotify(w, notice.hdr)) return;
    Window* again = W(handle);
    if (!again) return;
    // Stored before WriteBuddy, which formats the stored position.
    Data(*again).pos = next;
    Invalidate(*again);
    WriteBuddy(*again);
    // The parent hears the new position first and then the end of the scroll, with a fresh lookup
    // before each message.
    if ((again = W(handle)) != nullptr) Scrolled(*again, 4 /* SB_THUMBPOSITION */);
    if ((again = W(handle)) != nullptr) Scrolled(*again, 8 /* SB_ENDSCROLL */);
}

void UpDownRangePos(const Window& w, int* min, int* max, int* pos) {
    *min = *max = *pos = 0;
    if (w.className != UPDOWN_CLASSW || !w.data) return;
    const UpDownData& d = static_cast<const UpDownData&>(*w.data);
    *min = d.min;
    *max = d.max;
    *pos = d.pos;
}

HWND UpDownBuddy(const Window& w) {
    if (w.className != UPDOWN_CLASSW || !w.data) return nullptr;
    return static_cast<const UpDownData&>(*w.data).buddy;
}

void UpDownCreated(Window& w) {
    // Makes sure the data exists before the early returns.
    Data(w);
    if (!(w.style & UDS_AUTOBUDDY) || !w.parent) return;
    Window* parent = W(w.parent);
    if (!parent) return;
    auto& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), w.handle);
    // The automatic buddy is the sibling just before this one, so creation order matters and the
    // control must already be in its parent's list. A first child gets none.
    if (at != siblings.begin() && at != siblings.end()) AttachBuddy(w, *(at - 1));
}

LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    UpDownData& d = Data(*w);
    switch (message) {
        case UDM_SETRANGE:
            // The low word is max and the high word is min. The position is left as it is, even if
            // it now lies outside; the next set or step brings it back in.
            d.max = static_cast<short>(LOWORD(lParam));
            d.min = static_cast<short>(HIWORD(lParam));
            Invalidate(*w);
            return 0;
        case UDM_SETRANGE32:
            d.min = static_cast<int>(static_cast<INT_PTR>(wParam));
            d.max = static_cast<int>(lParam);
            Invalidate(*w);
            return 0;
        case UDM_GETRANGE:
            return MAKELRESULT(static_cast<WORD>(d.max), static_cast<WORD>(d.min));
        case UDM_GETRANGE32:
            if (wParam) *reinterpret_cast<int*>(wParam) = d.min;
            if (lParam) *reinterpret_cast<int*>(lParam) = d.max;
            return 0;
        case UDM_SETPOS:
        case UDM_SETPOS32: {
            int wanted = message == UDM_SETPOS ? static_cast<short>(LOWORD(lParam))
                                               : static_cast<int>(lParam);
            int old = d.pos;
            d.pos = std::clamp(wanted, Low(d), High(d));
            Invalidate(*w);
            WriteBuddy(*w);
            // Answers with the previous position. The 16-bit form goes through WORD so that a
            // negative value doesn't spread into the upper bits.
            return message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<WORD>(old)) : old;
        }
        case UDM_GETPOS:
        case UDM_GETPOS32: {
            bool error = false;
            // Asking also refreshes the position from the text. If that can't be read, the last
            // position is returned with the error mark, in the high word or in the BOOL behind
            // lParam.
            if (w->style & UDS_SETBUDDYINT) {
                int read = 0;
                if (ReadBuddy(*w, &read))
                    d.pos = read;
                else
                    error = true;
            }
            if (message == UDM_GETPOS32) {
                if (lParam) *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
                return d.pos;
            }
            return MAKELRESULT(static_cast<WORD>(d.pos), error ? 1 : 0);
        }
        case UDM_SETBUDDY: {
            // Saved first, because AttachBuddy overwrites it.
            HWND old = d.buddy;
            AttachBuddy(*w, reinterpret_cast<HWND>(wParam));
            return reinterpret_cast<LRESULT>(old);
        }
        case UDM_GETBUDDY:
            return reinterpret_cast<LRESULT>(d.buddy);
        case UDM_SETBASE: {
            int old = d.base;
            // Other bases change nothing and answer 0. An accepted base shows in the buddy at the
            // next write.
            if (wParam != 10 && wParam != 16) return 0;
            d.base = static_cast<int>(wParam);
            return old;
        }
        case UDM_GETBASE:
            return d.base;
        case WM_LBUTTONDOWN: {
            RECT c = ClientRect(*w);
            // Up is the right half of a horizontal control and the top half of a vertical one: at
            // a height of 20, y from 0 to 9.
            bool first = (w->style & UDS_HORZ) ? GET_X_LPARAM(lParam) >= c.right / 2
                                               : GET_Y_LPARAM(lParam) < c.bottom / 2;
            d.pressed = first ? 1 : -1;
            SetCapture(window);
            Invalidate(*w);
            // Comes last, since the step may destroy the window.
            UpDownStep(*w, first);
            return 0;
        }
        case WM_LBUTTONUP:
            if (d.pressed) {
                d.pressed = 0;
                ReleaseCapture();
                Invalidate(*w);
            }
            return 0;
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT: {
            gdi::ControlLook look{};
            look.kind = gdi::ControlKind::UpDown;
            look.rect = ClientRect(*w);
            look.enabled = IsEnabledChain(*w);
            look.rangeMin = d.min;
            look.rangeMax = d.max;
            look.pos = d.pos;
            look.pressedPart = d.pressed;
            look.style = w->style;
            look.fontFace = DialogFontFace(*w, &look.fontPointSize);
            PaintLook(window, look);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace luma::windows
