// The dialog manager's keyboard: Tab order, groups, mnemonics, Enter and
// Escape; and which window the mouse is over.
#include <algorithm>

#include "controls_internal.h"
#include "model.h"
#include "platform/controls.h"

namespace luma::windows {
namespace {

// Turns keys and typed characters meant for a dialog into focus moves, button clicks and commands,
// and finds the window under a point. Tab, mnemonics and lookup by id work from the list that
// Flatten builds, with nested pages opened out; arrow keys work from the siblings that Group
// collects. DialogKey and DialogChar start from the model's focus and treat a focus outside the
// given top window as none. A handle is looked up again with W after SetFocus, because a handler
// run by the focus change may have destroyed the window.
bool Usable(const Window& w) { return IsVisibleChain(w) && IsEnabledChain(w) && !w.destroying; }

// What the dialog's Tab order may stop at: the control and its parents up to
// the dialog visible and enabled by their own styles. The dialog itself need
// not be shown yet: a dialog finds its first tab stop before it appears.
bool UsableInDialog(const Window& w, HWND dialog) {
    // The walk ends before the dialog itself, which is why a dialog not yet shown passes. A hidden
    // or disabled page on the way up rules out the controls on it.
    for (const Window* at = &w; at && at->handle != dialog; at = W(at->parent)) {
        if (at->destroying || !(at->style & WS_VISIBLE) || (at->style & WS_DISABLED)) return false;
    }
    return true;
}

// A page is a dialog inside another window that carries WS_EX_CONTROLPARENT. Without that style it
// counts as one plain control, and a dialog with no parent is not a page.
bool IsControlParent(const Window& w) {
    return w.isDialog && (w.exStyle & WS_EX_CONTROLPARENT) && w.parent;
}

// Every control of the dialog in tab order, pages' controls in place of the page.
void Flatten(const Window& dialog, std::vector<HWND>* out) {
    for (HWND child : dialog.children) {
        Window* c = W(child);
        if (!c) continue;
        if (IsControlParent(*c)) {
            // The page's own handle is left out either way, and a hidden page adds nothing. A
            // disabled page is still opened out, so callers test each control for use themselves.
            if (c->style & WS_VISIBLE) Flatten(*c, out);
            continue;
        }
        out->push_back(child);
    }
}

// A group runs from the nearest sibling at or before the control with WS_GROUP up to the next one
// that has it. With siblings A (WS_GROUP), B, C, D (WS_GROUP), asking for C walks back to A and
// yields A, B, C. With no mark before the control, the group starts at the first sibling. A
// control without a parent gives an empty group.
std::vector<HWND> Group(const Window& control) {
    std::vector<HWND> group;
    Window* parent = W(control.parent);
    if (!parent) return group;
    auto& siblings = parent->children;
    auto at = std::find(siblings.begin(), siblings.end(), control.handle);
    if (at == siblings.end()) return group;
    auto start = at;
    while (start != siblings.begin()) {
        Window* s = W(*start);
        if (s && (s->style & WS_GROUP)) break;
        --start;
    }
    for (auto it = start; it != siblings.end(); ++it) {
        Window* s = W(*it);
        if (!s) continue;
        // The start usually carries WS_GROUP itself, so it is exempt; otherwise the group would
        // end before its first member.
        if (it != start && (s->style & WS_GROUP)) break;
        group.push_back(*it);
    }
    return group;
}

// A radio group is entered at its checked button.
HWND CheckedOfGroup(HWND control) {
    Window* c = W(control);
    if (!c || RoleOf(*c) != "radio") return control;
    for (HWND member : Group(*c)) {
        Window* m = W(member);
        // A checked button that is hidden or disabled is passed over, and the control asked for is
        // returned instead.
        if (m && RoleOf(*m) == "radio" && ButtonCheckState(*m) && (m->style & WS_VISIBLE) &&
            !(m->style & WS_DISABLED))
            return member;
    }
    return control;
}

// The match may be hidden or disabled: Command checks that for itself, and FindControlInTop hands
// it on as found.
HWND FindById(const Window& dialog, int id) {
    std::vector<HWND> all;
    Flatten(dialog, &all);
    // The dialog's own controls first (the frame's OK before a page's).
    for (HWND child : dialog.children)
        if (Window* c = W(child); c && !IsControlParent(*c) && c->id == id) return child;
    for (HWND h : all)
        if (Window* c = W(h); c && c->id == id) return h;
    return nullptr;
}

char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Returns the folded character after the first single ampersand, or 0 without one. A doubled
// ampersand is literal text, so "Save && E&xit" skips the pair and gives X. An ampersand at the
// very end marks nothing.
char16_t MnemonicOf(const std::u16string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&') continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        return Fold(text[i + 1]);
    }
    return 0;
}

bool Mnemonic(HWND top, char16_t ch) {
    Window* t = W(top);
    if (!t) return false;
    std::vector<HWND> all;
    Flatten(*t, &all);
    if (all.empty()) return false;
    char16_t wanted = Fold(ch);
    HWND focus = Model::Get().focus;
    auto at = std::find(all.begin(), all.end(), focus);
    // The search starts after the focus and wraps, so pressing the same letter again moves on
    // among controls that share it. With five controls and the focus at index 3, the order is 4,
    // 0, 1, 2, 3.
    std::size_t start = at == all.end() ? 0 : static_cast<std::size_t>(at - all.begin()) + 1;
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::size_t i = (start + k) % all.size();
        Window* c = W(all[i]);
        if (!c || !Usable(*c)) continue;
        std::string role = RoleOf(*c);
        if (role == "edit" || role == "combo" || role == "list" || role == "trackbar")
            continue;  // their text is data
        // A static with SS_NOPREFIX shows its ampersands as plain characters, so they mark no
        // mnemonic.
        if ((c->className == WC_STATICW && (c->style & SS_NOPREFIX)) ||
            MnemonicOf(c->text) != wanted)
            continue;
        if (role == "static" || role == "group") {
            // A label hands the focus to the control after it.
            for (std::size_t j = 1; j < all.size(); ++j) {
                Window* n = W(all[(i + j) % all.size()]);
                if (n && Usable(*n) && TakesFocus(*n)) {
                    TabFocus(CheckedOfGroup(n->handle));
                    return true;
                }
            }
            // The key counts as used even when no control can take the focus.
            return true;
        }
        if (c->className == WC_BUTTONW) {
            HWND handle = c->handle;
            SetFocus(handle);
            // The button is clicked only if it outlived the focus change.
            if ((c = W(handle)) != nullptr) ButtonClicked(*c);
            return true;
        }
        TabFocus(c->handle);
        return true;
    }
    return false;
}

// A control that exists but is hidden or disabled blocks its command. When no control has the id,
// WM_COMMAND still goes out with a null control, so Escape reaches a dialog that has no Cancel
// button.
void Command(HWND top, int id) {
    Window* t = W(top);
    if (!t) return;
    HWND control = FindById(*t, id);
    if (control) {
        Window* c = W(control);
        if (c && !Usable(*c)) return;
    }
    SendMessageW(top, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

}  // namespace

bool FocusFirstTabStop(HWND dialog) {
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // With no tab stop at all, GetNextDlgTabItem hands back the null it was given, which ends here
    // as false.
    if (!first || first == dialog || !IsChild(dialog, first)) return false;
    TabFocus(CheckedOfGroup(first));
    return true;
}

HWND FindControlInTop(HWND top, int id) {
    Window* t = W(top);
    return t ? FindById(*t, id) : nullptr;
}

void DialogKey(HWND top, int vk, bool shift, bool alt, bool ctrl) {
    Window* t = W(top);
    if (!t) return;
    Model& model = Model::Get();
    HWND focus = model.focus;
    if (focus && focus != top && !IsChild(top, focus)) focus = nullptr;
    Window* f = W(focus);
    if (alt) {
        // The virtual key codes of letters and digits equal their characters, so the code can be
        // used as the mnemonic directly. Other Alt keys are dropped.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            Mnemonic(top, static_cast<char16_t>(vk));
        return;
    }
    if (ctrl && t->kind == WindowKind::PropertySheet &&
        (vk == VK_TAB || vk == VK_NEXT || vk == VK_PRIOR)) {
        // Ctrl+Tab and Ctrl+PageDown go to the next page, with Shift or
        // Ctrl+PageUp to the one before, round the ends, as a click on that
        // tab would.
        int current = -1;
        bool changed = false;
        auto tabs = SheetTabs(top, &current, &changed);
        const bool back = vk == VK_PRIOR || (vk == VK_TAB && shift);
        if (!tabs.empty()) {
            int n = static_cast<int>(tabs.size());
            // The remainder of a negative number is negative in C++, hence the added n. With three
            // tabs, going back from 0 gives (-1 + 3) % 3 = 2, and going on from 2 gives 0.
            SheetChooseTab(top, ((current + (back ? -1 : 1)) % n + n) % n);
        }
        return;
    }
    switch (vk) {
        case VK_TAB: {
            HWND next = GetNextDlgTabItem(top, focus, shift ? TRUE : FALSE);
            if (next) TabFocus(CheckedOfGroup(next));
            return;
        }
        case VK_RETURN: {
            // A focused push button takes Enter ahead of the dialog's default button.
            if (f && Usable(*f) && (RoleOf(*f) == "push" || RoleOf(*f) == "defpush")) {
                ButtonClicked(*f);
                return;
            }
            LRESULT def = SendMessageW(top, DM_GETDEFID, 0, 0);
            // The dialog names its default button in the low word, valid only when the high word
            // is DC_HASDEFID; otherwise Enter means OK.
            int id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
            Command(top, id);
            return;
        }
        case VK_ESCAPE:
            Command(top, IDCANCEL);
            return;
        case VK_SPACE:
            if (!f) return;
            if (WantsChars(*f)) {
                SendMessageW(focus, WM_CHAR, u' ', 0);
            } else if (f->className == WC_BUTTONW && RoleOf(*f) != "group") {
                ButtonClicked(*f);
            }
            return;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (!f) return;
            if (WantsArrows(*f)) {
                SendMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
                return;
            } else {
                Window* parent = W(f->parent);
                if (!parent) return;
                // The control's own parent is passed, not top, because the control may sit on a
                // nested page. A group with nothing else to go to returns the same control, and
                // then nothing happens.
                HWND next = GetNextDlgGroupItem(parent->handle, focus,
                                                (vk == VK_LEFT || vk == VK_UP) ? TRUE : FALSE);
                if (!next || next == focus) return;
                SetFocus(next);
                Window* n = W(next);
                // An automatic radio button is checked as the focus reaches it, so the choice
                // follows the arrows.
                if (n && IsAutoRadio(*n)) ButtonClicked(*n);
            }
            return;
        case VK_BACK:
            if (f && WantsChars(*f)) SendMessageW(focus, WM_CHAR, 0x08, 0);
            return;
        default:
            if (f) SendMessageW(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
            return;
    }
}

void DialogChar(HWND top, char16_t ch) {
    Model& model = Model::Get();
    HWND focus = model.focus;
    if (focus && focus != top && !IsChild(top, focus)) focus = nullptr;
    Window* f = W(focus);
    // A control that wants characters gets each one as it is, even a tab or a return. For other
    // controls those become the matching dialog key, and the remaining characters work as
    // mnemonics without Alt.
    if (f && WantsChars(*f)) {
        SendMessageW(focus, WM_CHAR, ch, 0);
        return;
    }
    if (ch == u'\t') return DialogKey(top, VK_TAB, false, false);
    if (ch == u'\r') return DialogKey(top, VK_RETURN, false, false);
    if (ch == 0x1B) return DialogKey(top, VK_ESCAPE, false, false);
    if (ch == u' ') return DialogKey(top, VK_SPACE, false, false);
    Mnemonic(top, ch);
}

HWND HitTest(HWND top, POINT p) {
    Window* w = W(top);
    if (!w) return nullptr;
    // Children are tried from last to first, so where two overlap the later one wins. Hidden,
    // disabled and mouse-transparent children let the point through to a sibling or the parent.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        Window* c = W(*it);
        if (!c || !(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
        if (p.x < c->rect.left || p.x >= c->rect.right || p.y < c->rect.top ||
            p.y >= c->rect.bottom)
            continue;
        if (MouseTransparent(*c)) continue;
        // Each level takes the point in its own client coordinates. With x 15, a child at left 10
        // and an inset of 2, the child sees x 3.
        POINT inner{p.x - c->rect.left - c->clientInset.left,
                    p.y - c->rect.top - c->clientInset.top};
        return HitTest(*it, inner);
    }
    return top;
}

}  // namespace luma::windows

using namespace luma::windows;

LUMA_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = W(dialog);
    if (!d) return nullptr;
    std::vector<HWND> all;
    Flatten(*d, &all);
    std::vector<HWND> stops;
    for (HWND h : all) {
        Window* c = W(h);
        if (c && UsableInDialog(*c, dialog) && (c->style & WS_TABSTOP) && TakesFocus(*c))
            stops.push_back(h);
    }
    if (stops.empty()) return control;
    // Where the control stands in the whole order, tab stop or not.
    auto at = std::find(all.begin(), all.end(), control);
    // A null control, or one outside the list, starts at the first stop, or at the last when going
    // back.
    if (at == all.end()) return previous ? stops.back() : stops.front();
    std::size_t position = static_cast<std::size_t>(at - all.begin());
    std::size_t n = all.size();
    for (std::size_t k = 1; k <= n; ++k) {
        // Adding n before subtracting keeps the unsigned index from wrapping below zero. With n 5
        // and position 1, going back visits 0, 4, 3, 2, 1, so a sole tab stop finds itself again.
        std::size_t i = previous ? (position + n - k) % n : (position + k) % n;
        if (std::find(stops.begin(), stops.end(), all[i]) != stops.end()) return all[i];
    }
    return control;
}

LUMA_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* c = W(control);
    if (!W(dialog) || !c) return nullptr;
    std::vector<HWND> group = Group(*c);
    std::vector<HWND> usable;
    for (HWND h : group)
        if (Window* m = W(h); m && UsableInDialog(*m, dialog) && TakesFocus(*m))
            usable.push_back(h);
    // Past this test the group is not empty, and a group from Group contains the control it was
    // asked for, so the find below succeeds.
    if (usable.empty()) return control;
    auto at = std::find(group.begin(), group.end(), control);
    std::size_t position = static_cast<std::size_t>(at - group.begin());
    std::size_t n = group.size();
    for (std::size_t k = 1; k <= n; ++k) {
        std::size_t i = previous ? (position + n - k) % n : (position + k) % n;
        if (std::find(usable.begin(), usable.end(), group[i]) != usable.end()) return group[i];
    }
    return control;
}
