// Buttons: push buttons, check boxes, radio buttons and group boxes.
#include "controls_internal.h"
#include "paint_support.h"
#include "platform/controls.h"
#include "platform/gdi.h"

namespace luma::windows {
namespace {

// Keeps a check state and a pressed flag for a button window and turns mouse and message input
// into clicks. A press sets the flag and takes the capture; a release inside the client area, or
// BM_CLICK, leads to ButtonClicked, which updates the automatic types and then sends BN_CLICKED to
// the parent. The type is read from the style bits whenever it is needed, so BM_SETSTYLE takes
// effect at once. Calls that can run other handlers are followed by a fresh handle lookup in
// several places, because the window may be gone.
struct ButtonData : ControlData {
    UINT check = BST_UNCHECKED;
    bool pressed = false;
};

// Creates the state on first use. The cast holds only for button windows, since w.data of another
// class has another type.
ButtonData& Data(Window& w) {
    if (!w.data) w.data = std::make_unique<ButtonData>();
    return static_cast<ButtonData&>(*w.data);
}

DWORD Type(const Window& w) { return w.style & BS_TYPEMASK; }

bool IsDefaultOfDialog(const Window& w) {
    if (Type(w) == BS_DEFPUSHBUTTON) return true;
    return false;
}

// The three-state types share the check box look, and a type not listed is drawn as a push button.
gdi::ControlKind KindOf(const Window& w) {
    switch (Type(w)) {
        case BS_DEFPUSHBUTTON:
            return gdi::ControlKind::DefPushButton;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
            return gdi::ControlKind::CheckBox;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return gdi::ControlKind::RadioButton;
        case BS_GROUPBOX:
            return gdi::ControlKind::GroupBox;
        default:
            return gdi::ControlKind::PushButton;
    }
}

// The auto radio buttons of w's group: from the WS_GROUP control at or
// before it up to the next WS_GROUP control.
std::vector<HWND> RadioGroup(const Window& w) {
    std::vector<HWND> group;
    Window* parent = W(w.parent);
    if (!parent) return group;
    auto& siblings = parent->children;
    std::size_t at = 0;
    while (at < siblings.size() && siblings[at] != w.handle) ++at;
    if (at == siblings.size()) return group;
    std::size_t start = at;
    // Walks back to the control that opens the group, or to the first child. With children label,
    // A (WS_GROUP), B, C, OK (WS_GROUP) and w = C at 3, start goes 3, 2, 1 and the loop below
    // collects A, B and C, stopping at OK.
    while (start > 0) {
        Window* s = W(siblings[start]);
        if (s && (s->style & WS_GROUP)) break;
        --start;
    }
    for (std::size_t i = start; i < siblings.size(); ++i) {
        Window* s = W(siblings[i]);
        if (!s) continue;
        // The opening control carries WS_GROUP itself, so it must not end its own group.
        if (i != start && (s->style & WS_GROUP)) break;
        if (IsAutoRadio(*s)) group.push_back(s->handle);
    }
    return group;
}

// Repaints only on a real change and does not notify the parent, so a program setting the state
// gets no BN_CLICKED.
void SetCheck(Window& w, UINT state) {
    ButtonData& d = Data(w);
    if (d.check != state) {
        d.check = state;
        Invalidate(w);
    }
}

}  // namespace

bool IsAutoRadio(const Window& w) {
    // The class is tested first because the low style bits mean different things in other classes.
    return w.className == WC_BUTTONW && Type(w) == BS_AUTORADIOBUTTON;
}

int ButtonCheckState(const Window& w) {
    if (w.className != WC_BUTTONW || !w.data) return 0;
    return static_cast<int>(static_cast<const ButtonData&>(*w.data).check);
}

// The types without AUTO keep their state here: the parent hears of the click and sets the check
// itself.
void ButtonClicked(Window& w) {
    HWND handle = w.handle;
    switch (Type(w)) {
        case BS_AUTOCHECKBOX:
            SetCheck(w, Data(w).check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
            break;
        case BS_AUTO3STATE:
            // Cycles unchecked, checked, indeterminate: 0 to 1, 1 to 2, 2 to 0.
            SetCheck(w, (Data(w).check + 1) % 3);
            break;
        case BS_AUTORADIOBUTTON:
            for (HWND other : RadioGroup(w))
                if (other != handle)
                    if (Window* o = W(other)) SetCheck(*o, BST_UNCHECKED);
            SetCheck(w, BST_CHECKED);
            break;
        case BS_GROUPBOX:
            return;
        default:
            break;
    }
    if (Window* again = W(handle)) NotifyParent(*again, BN_CLICKED);
}

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    switch (message) {
        case WM_CREATE:
            Data(*w);
            return 0;
        case BM_GETCHECK:
            return Data(*w).check;
        case BM_SETCHECK: {
            DWORD type = Type(*w);
            if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX) return 0;
            UINT state = static_cast<UINT>(wParam) & 3;
            // A two-state button has no indeterminate state, so 2 is stored as checked.
            if (state == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                state = BST_CHECKED;
            SetCheck(*w, state);
            return 0;
        }
        case BM_GETSTATE: {
            ButtonData& d = Data(*w);
            return d.check | (d.pressed ? BST_PUSHED : 0) |
                   (Model::Get().focus == window ? BST_FOCUS : 0);
        }
        case BM_SETSTATE:
            Data(*w).pressed = wParam != 0;
            Invalidate(*w);
            return 0;
        case BM_SETSTYLE:
            // Replaces just the low 16 bits, which belong to the button class; WS_GROUP and the
            // other window styles sit above them and survive.
            w->style = (w->style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFFu);
            if (lParam) Invalidate(*w);
            return 0;
        case BM_CLICK:
            if (!IsEnabledChain(*w) || Type(*w) == BS_GROUPBOX) return 0;
            SetFocus(window);
            if ((w = W(window)) != nullptr) ButtonClicked(*w);
            return 0;
        case WM_LBUTTONDOWN:
            if (Type(*w) == BS_GROUPBOX) return 0;
            SetFocus(window);
            if ((w = W(window)) == nullptr) return 0;
            Data(*w).pressed = true;
            SetCapture(window);
            Invalidate(*w);
            return 0;
        case WM_LBUTTONUP: {
            ButtonData& d = Data(*w);
            if (!d.pressed) return 0;
            // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED that this causes finds no
            // press left to cancel.
            d.pressed = false;
            ReleaseCapture();
            Invalidate(*w);
            RECT c = ClientRect(*w);
            int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
            // Right and bottom are exclusive: in a client area 75 wide, x = 74 clicks and x = 75
            // does not.
            if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) ButtonClicked(*w);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // Another window took the capture in mid-press, so the press ends without a click.
            if (reinterpret_cast<HWND>(lParam) != window && Data(*w).pressed) {
                Data(*w).pressed = false;
                Invalidate(*w);
            }
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Invalidate(*w);
            if (w->style & BS_NOTIFY)
                NotifyParent(*w, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            Invalidate(*w);
            return 0;
        case WM_PAINT: {
            gdi::ControlLook look{};
            look.kind = KindOf(*w);
            look.rect = ClientRect(*w);
            look.text = w->text;
            look.enabled = IsEnabledChain(*w);
            look.focused = Model::Get().focus == window;
            // An indeterminate box is painted as checked.
            look.checked = Data(*w).check != BST_UNCHECKED;
            look.pressed = Data(*w).pressed;
            look.isDefault = IsDefaultOfDialog(*w);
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
