// Edit controls: one line of text, a selection, a limit, read-only.
#include <algorithm>

#include "controls_internal.h"
#include "paint_support.h"
#include "platform/controls.h"
#include "platform/keyboard.h"
#include "platform/services/keyboard_service.h"

namespace luma::windows {
namespace {

// Implements the one-line edit control: the text lives in the window, while selection, limit and
// modified flag live in an EditData hung on it. EditProc receives the messages and hands typing to
// Char and keys to KeyDown. Typing, deletion and EM_REPLACESEL all end in Replace, which splices
// the text, collapses the selection and has Changed repaint and notify the parent. WM_SETTEXT
// writes the text directly and then calls Changed too. The parent's handlers run inside those
// notifications and may destroy the window, so a Window reference must be looked up again
// afterwards.
constexpr int kLargestLimit = 0x7FFFFFFE;

// selEnd is the caret and selStart the fixed end, so selStart is the larger one after Shift+Left.
// Readers take the min and max of the two.
struct EditData : ControlData {
    int selStart = 0;
    int selEnd = 0;
    int limit = 30000;
    bool modified = false;
    HWND upDown = nullptr;
};

// Creates the state on first use, so no message depends on WM_CREATE having run first. The cast is
// unchecked: call it only for a window of the edit class.
EditData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<EditData>();
    return static_cast<EditData&>(*w.data);
}

int Len(const Window& w) { return static_cast<int>(w.text.size()); }

void Changed(Window& w) {
    HWND handle = w.handle;
    Invalidate(w);
    NotifyParent(w, EN_UPDATE);
    // EN_UPDATE may have destroyed the window, so it is looked up again by handle before EN_CHANGE
    // is sent.
    if (Window* again = W(handle)) NotifyParent(*again, EN_CHANGE);
}

// Replaces the selection; false when the limit refuses it.
bool Replace(Window& w, std::u16string_view with) {
    EditData& d = Data(w);
    int a = std::min(d.selStart, d.selEnd), b = std::max(d.selStart, d.selEnd);
    // Positions may lie past the end of the text, so both are brought into range before substr
    // uses them.
    a = std::clamp(a, 0, Len(w));
    b = std::clamp(b, 0, Len(w));
    std::u16string next = w.text.substr(0, static_cast<std::size_t>(a));
    next += with;
    next += w.text.substr(static_cast<std::size_t>(b));
    // A replacement that does not lengthen the text passes even above the limit, so text that is
    // already too long can still be cut down. With limit 5 and 8 characters, typing one over three
    // selected gives 6 and is accepted.
    if (static_cast<long long>(next.size()) > d.limit && next.size() > w.text.size()) {
        NotifyParent(w, EN_MAXTEXT);
        return false;
    }
    w.text = std::move(next);
    d.selStart = d.selEnd = a + static_cast<int>(with.size());
    d.modified = true;
    // This comes last because the handlers may destroy the window; neither w nor d is touched
    // after it.
    Changed(w);
    return true;
}

void Char(Window& w, char16_t ch) {
    if (w.style & ES_READONLY) return;
    EditData& d = Data(w);
    if (ch == 0x08) {
        if (d.selStart == d.selEnd) {
            if (d.selStart == 0) return;
            // With no selection, Backspace selects the character before the caret and lets Replace
            // delete it: caret 3 becomes the range 2 to 3.
            d.selStart = std::min(d.selStart, Len(w)) - 1;
        }
        Replace(w, u"");
        return;
    }
    // The remaining control codes, such as Tab, Enter and Escape, insert nothing.
    if (ch < 0x20) return;
    // The digit filter covers typed characters only; EM_REPLACESEL and WM_SETTEXT do not pass
    // through here.
    if ((w.style & ES_NUMBER) && (ch < u'0' || ch > u'9')) {
        Beep(0);
        return;
    }
    // Only a to z and A to Z are folded, by the ASCII distance of 32: 'a' (97) becomes 'A' (65).
    // Accented letters stay as typed.
    if ((w.style & ES_UPPERCASE) && ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
    if ((w.style & ES_LOWERCASE) && ch >= u'A' && ch <= u'Z') ch = static_cast<char16_t>(ch + 32);
    char16_t one[1] = {ch};
    Replace(w, std::u16string_view(one, 1));
}

void KeyDown(Window& w, int vk) {
    EditData& d = Data(w);
    bool shift = luma::keyboard::Keyboard::Instance().IsKeyDown(VK_SHIFT);
    int caret = d.selEnd;
    switch (vk) {
        case VK_LEFT:
            caret = std::max(0, caret - 1);
            break;
        case VK_RIGHT:
            caret = std::min(Len(w), caret + 1);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = Len(w);
            break;
        case VK_DELETE:
            if (w.style & ES_READONLY) return;
            if (d.selStart == d.selEnd) {
                if (d.selEnd >= Len(w)) return;
                // Delete without a selection takes in the character after the caret, the mirror of
                // Backspace in Char.
                d.selEnd += 1;
            }
            Replace(w, u"");
            return;
        case VK_UP:
        case VK_DOWN:
            // The arrows step the attached up-down, if there is one. Its handle is resolved on
            // each key, as that window may be gone.
            if (d.upDown)
                if (Window* u = W(d.upDown)) UpDownStep(*u, vk == VK_UP);
            return;
        default:
            return;
    }
    d.selEnd = caret;
    // With Shift held the fixed end stays put: from caret 3, Shift+Left leaves start 3 and end 2.
    // Without it both ends meet at the caret.
    if (!shift) d.selStart = caret;
    Invalidate(w);
}

}  // namespace

HWND EditUpDown(const Window& w) {
    // The window is const, so state cannot be created here; an edit without any simply has no
    // up-down.
    if (w.className != WC_EDITW || !w.data) return nullptr;
    return static_cast<const EditData&>(*w.data).upDown;
}

void SetEditUpDown(Window& edit, HWND upDown) {
    if (edit.className == WC_EDITW) Data(edit).upDown = upDown;
}

void EditSelectAll(Window& w) {
    if (w.className != WC_EDITW) return;
    EditData& d = Data(w);
    d.selStart = 0;
    d.selEnd = Len(w);
    Invalidate(w);
}

void EditSelection(const Window& w, int* start, int* end) {
    *start = *end = 0;
    if (w.className != WC_EDITW || !w.data) return;
    const auto& d = static_cast<const EditData&>(*w.data);
    *start = std::min(d.selStart, d.selEnd);
    *end = std::max(d.selStart, d.selEnd);
}

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    switch (message) {
        case WM_CREATE:
            Data(*w);
            return 0;
        case WM_SETTEXT: {
            // A null pointer clears the text. The limit is not applied on this path.
            w->text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            EditData& d = Data(*w);
            d.selStart = d.selEnd = 0;
            d.modified = false;
            Changed(*w);
            return TRUE;
        }
        case WM_CHAR:
            Char(*w, static_cast<char16_t>(wParam));
            return 0;
        case WM_KEYDOWN:
            KeyDown(*w, static_cast<int>(wParam));
            return 0;
        case EM_GETSEL: {
            EditData& d = Data(*w);
            DWORD a = static_cast<DWORD>(std::min(d.selStart, d.selEnd));
            DWORD b = static_cast<DWORD>(std::max(d.selStart, d.selEnd));
            // Either pointer may be null. The packed result holds only 16 bits for each position,
            // so the pointers are the way to get larger ones.
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
            return MAKELRESULT(a, b);
        }
        case EM_SETSEL: {
            EditData& d = Data(*w);
            int a = static_cast<int>(static_cast<INT_PTR>(wParam));
            int b = static_cast<int>(lParam);
            if (a == -1) {
                d.selStart = d.selEnd;  // no selection, the caret stays
            } else {
                // A negative or too large end means the end of the text, so 0 and -1 select
                // everything. The ends are stored in order, which leaves the caret at the higher
                // one.
                if (b < 0 || b > Len(*w)) b = Len(*w);
                a = std::clamp(a, 0, Len(*w));
                d.selStart = std::min(a, b);
                d.selEnd = std::max(a, b);
            }
            Invalidate(*w);
            return 0;
        }
        case EM_REPLACESEL:
            Replace(*w, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
            return 0;
        case EM_LIMITTEXT: {
            // The minimum is taken while the value is still unsigned, so a huge wParam cannot turn
            // negative in the cast. Zero asks for the largest limit.
            int limit = static_cast<int>(std::min<WPARAM>(wParam, kLargestLimit));
            Data(*w).limit = limit == 0 ? kLargestLimit : limit;
            return 0;
        }
        case EM_GETLIMITTEXT:
            return Data(*w).limit;
        case EM_SETREADONLY:
            if (wParam)
                w->style |= ES_READONLY;
            else
                w->style &= ~ES_READONLY;
            Invalidate(*w);
            return TRUE;
        case EM_GETMODIFY:
            return Data(*w).modified ? TRUE : FALSE;
        case EM_SETMODIFY:
            Data(*w).modified = wParam != 0;
            return 0;
        case WM_LBUTTONDOWN:
            SetFocus(window);
            // The focus change runs other handlers, which may destroy this window, so it is looked
            // up again.
            if ((w = W(window)) != nullptr) {
                EditData& d = Data(*w);
                d.selStart = d.selEnd = Len(*w);
                Invalidate(*w);
            }
            return 0;
        case WM_SETFOCUS:
            Invalidate(*w);
            NotifyParent(*w, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            Invalidate(*w);
            NotifyParent(*w, EN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT: {
            gdi::ControlLook look{};
            look.kind = gdi::ControlKind::Edit;
            look.rect = ClientRect(*w);
            // One asterisk stands for each UTF-16 unit, so the selection positions fit the masked
            // text as well.
            look.text = (w->style & ES_PASSWORD) ? std::u16string(w->text.size(), u'*') : w->text;
            look.enabled = IsEnabledChain(*w);
            look.focused = Model::Get().focus == window;
            look.readOnly = (w->style & ES_READONLY) != 0;
            look.selStart = std::min(Data(*w).selStart, Data(*w).selEnd);
            look.selEnd = std::max(Data(*w).selStart, Data(*w).selEnd);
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
