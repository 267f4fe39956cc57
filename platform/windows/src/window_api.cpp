// Windows: classes, creation, messages, slots, geometry, state, focus, text.
#include <algorithm>
#include <cwctype>
#include <map>

#include "model.h"
#include "platform/controls.h"
#include "platform/error.h"

using namespace luma::windows;

namespace {

// Keeps the window classes and carries out the window calls on a shared in-process model of
// windows, focus, capture and posted messages. A window is made from a class entry, linked to its
// parent or to the top-level list, and then driven through its procedure by SendMessageW. Handles
// are turned into Window pointers by W, which yields null once a window is gone. A message may run
// a procedure that destroys windows, so a pointer held across a send must be looked up again
// before use. Child rectangles are relative to the parent's client area, top-level ones to the
// screen.
struct ClassEntry {
    WNDPROC proc = nullptr;
    int extraBytes = 0;
    HINSTANCE instance = nullptr;
    std::u16string name;
};

// Folds A to Z only, so "BUTTON" and "Button" share a key while letters outside ASCII stay
// distinct.
std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// Built on first use with the built-in classes, so it is filled before the first lookup or
// registration whatever the order of calls.
std::map<std::u16string, ClassEntry>& Classes() {
    static std::map<std::u16string, ClassEntry> classes = [] {
        std::map<std::u16string, ClassEntry> c;
        auto add = [&c](std::u16string name, WNDPROC proc) {
            // The key is folded, but the entry keeps the spelling given, which windows later
            // report as their class name.
            c[Lower(name)] = ClassEntry{proc, 0, nullptr, name};
        };
        add(WC_BUTTONW, ButtonProc);
        add(WC_EDITW, EditProc);
        add(WC_STATICW, StaticProc);
        add(WC_COMBOBOXW, ComboProc);
        add(WC_LISTBOXW, ListBoxProc);
        add(UPDOWN_CLASSW, UpDownProc);
        add(TRACKBAR_CLASSW, TrackBarProc);
        add(WC_DIALOGW, DialogManagerProc);
        return c;
    }();
    return classes;
}

// A class may be given as a small integer in place of a pointer, as dialog templates do. Such a
// value must be caught before it is read as a string; one that is not listed gives an empty name.
std::u16string ClassNameOf(LPCWSTR name) {
    if (!name) return {};
    if (IS_INTRESOURCE(name)) {
        switch (reinterpret_cast<ULONG_PTR>(name)) {
            case 0x0080:
                return WC_BUTTONW;
            case 0x0081:
                return WC_EDITW;
            case 0x0082:
                return WC_STATICW;
            case 0x0083:
                return WC_LISTBOXW;
            case 0x0084:
                return WC_SCROLLBARW;
            case 0x0085:
                return WC_COMBOBOXW;
            case 0x8002:
                return WC_DIALOGW;
            default:
                return {};
        }
    }
    return std::u16string(name);
}

// Adds the client origin inside the top-level window to that window's screen position. With the
// window at (100, 50) and an inner origin of (8, 30), the result is (108, 80).
POINT ScreenClientOrigin(const Window& w) {
    HWND top = TopLevelOf(w.handle);
    Window* t = W(top);
    POINT o = ClientOriginInTop(w);
    if (t) {
        o.x += t->rect.left;
        o.y += t->rect.top;
    }
    return o;
}

// Shifts a child's rectangle by its parent's client origin. With that origin at (108, 80), a child
// at left 10, top 5 starts at (118, 85). Without a live parent the stored rectangle is returned as
// it is.
RECT ScreenWindowRect(const Window& w) {
    if (!w.parent) return w.rect;
    Window* p = W(w.parent);
    if (!p) return w.rect;
    POINT o = ScreenClientOrigin(*p);
    return RECT{o.x + w.rect.left, o.y + w.rect.top, o.x + w.rect.right, o.y + w.rect.bottom};
}

// Marks the place a window covers, not just the window: for a child the parent must repaint what
// lies beneath. It uses the present rectangle, so a move needs one call before the change and one
// after.
void InvalidateArea(Window& w) {
    if (w.parent) {
        if (Window* p = W(w.parent)) {
            RECT r = w.rect;
            InvalidateRect(p->handle, &r, TRUE);
        }
    } else {
        w.frameDirty = true;
        InvalidateRect(w.handle, nullptr, TRUE);
    }
}

}  // namespace

namespace luma::windows {
// The pointer leads into the class table and stays good until that class is unregistered; other
// insertions do not move map entries.
const std::u16string* RegisteredClassName(const std::u16string& name) {
    auto it = Classes().find(Lower(name));
    return it == Classes().end() ? nullptr : &it->second.name;
}
}  // namespace luma::windows

LUMA_API ATOM RegisterClassW(const WNDCLASSW* windowClass) {
    // The name must be a real string, not an integer, and the extra bytes must lie between 0 and
    // 4096.
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc ||
        IS_INTRESOURCE(windowClass->lpszClassName) || windowClass->cbWndExtra < 0 ||
        windowClass->cbWndExtra > 4096) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto key = Lower(windowClass->lpszClassName);
    // The lookup ignores case and the built-in classes are in the table, so a class called
    // "button" is refused too.
    if (Classes().count(key)) {
        SetLastError(1410);  // ERROR_CLASS_ALREADY_EXISTS
        return 0;
    }
    Classes()[key] = ClassEntry{windowClass->lpfnWndProc, windowClass->cbWndExtra,
                                windowClass->hInstance, std::u16string(windowClass->lpszClassName)};
    // The atom comes from the table's size after the insertion. With the eight built-in classes
    // present, the first registration returns 0xC009.
    return static_cast<ATOM>(0xC000 + Classes().size());
}

// Windows already made keep working, because creation copied the procedure and the name out of the
// entry.
LUMA_API BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
    if (!className || IS_INTRESOURCE(className)) return FALSE;
    return Classes().erase(Lower(className)) ? TRUE : FALSE;
}

LUMA_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                              int x, int y, int width, int height, HWND parent, HMENU menu,
                              HINSTANCE instance, LPVOID param) {
    auto name = ClassNameOf(className);
    auto it = Classes().find(Lower(name));
    if (it == Classes().end()) {
        SetLastError(1407);  // ERROR_CANNOT_FIND_WND_CLASS
        return nullptr;
    }
    Window* parentWindow = parent ? W(parent) : nullptr;
    // Checked before the model makes an entry, so a refusal leaves nothing to undo.
    if ((style & WS_CHILD) && !parentWindow) {
        SetLastError(1406);  // ERROR_TLW_WITH_WSCHILD
        return nullptr;
    }
    // The thread that creates a window while there are no top-level windows becomes the UI thread.
    // This happens again if all of them have gone in between.
    if (Model::Get().TopLevels().empty()) Model::Get().uiThread = std::this_thread::get_id();
    Window& w = Model::Get().Create();
    w.className = it->second.name;
    // Both start as the class's procedure; subclassing through SetWindowLongPtrW replaces proc and
    // leaves classProc as it was.
    w.proc = w.classProc = it->second.proc;
    w.style = style;
    w.exStyle = exStyle;
    w.instance = instance;
    w.text = windowName ? std::u16string(windowName) : std::u16string();
    // Extra bytes are kept in 8-byte words, rounded up: 12 bytes give (12 + 7) / 8 = 2 words, 0
    // bytes give none.
    w.extra.assign(static_cast<std::size_t>((it->second.extraBytes + 7) / 8), 0);
    // A negative size becomes zero, so right and bottom do not fall below left and top.
    w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (style & WS_CHILD) {
        w.parent = parent;
        // For a child the menu argument carries the control id.
        w.id = static_cast<int>(reinterpret_cast<INT_PTR>(menu));
        parentWindow->children.push_back(w.handle);
    } else {
        // The parent argument of a window without WS_CHILD means its owner. If a control is
        // passed, the top-level window around it is taken.
        w.owner = parent ? TopLevelOf(parent) : nullptr;
        Model::Get().AddTopLevel(w.handle);
    }
    // Copied out because the WM_CREATE handler may destroy the window, after which w must not be
    // touched.
    HWND handle = w.handle;
    // The lParam is param itself, with no CREATESTRUCT around it. An answer of -1 vetoes the
    // creation, and the window is taken down again.
    if (SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (Window* created = W(handle)) {
        OnControlCreated(*created);
        if (created->style & WS_VISIBLE) InvalidateArea(*created);
    }
    return handle;
}

LUMA_API BOOL DestroyWindow(HWND window) {
    Window* w = W(window);
    // The flag stops a second round: a DestroyWindow on the same window from inside its WM_DESTROY
    // handler returns FALSE.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    Model& model = Model::Get();
    if (model.capture && (model.capture == window || IsChild(window, model.capture)))
        model.capture = nullptr;
    // Noted now because IsChild walks the parent links, which are gone once the children are
    // destroyed.
    bool hadFocus = model.focus && (model.focus == window || IsChild(window, model.focus));
    // Has to come while the rectangle and the parent link still exist.
    if (w->style & WS_VISIBLE) InvalidateArea(*w);
    // The windows it owns go first, as on the platform.
    for (HWND top : model.TopLevels())
        if (Window* o = W(top); o && o->owner == window) DestroyWindow(top);
    // The owned windows' procedures have run and may have finished this window off too. It is gone
    // as asked, so the answer is TRUE. The same check follows each later step that runs
    // procedures.
    if ((w = W(window)) == nullptr) return TRUE;
    SendMessageW(window, WM_DESTROY, 0, 0);
    if ((w = W(window)) == nullptr) return TRUE;
    // Works on a copy, since each child's own DestroyWindow erases it from the parent's list.
    // Going backwards, the last one added goes first.
    auto children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyWindow(*it);
    if ((w = W(window)) == nullptr) return TRUE;
    if (w->parent)
        if (Window* p = W(w->parent)) std::erase(p->children, window);
    // Read before Forget, after which w is no longer valid.
    HWND owner = w->owner;
    model.Forget(window);
    if (hadFocus) {
        // Cleared first, because GiveFocusBack does nothing while a live window holds the focus.
        model.focus = nullptr;
        GiveFocusBack(owner);
    }
    return TRUE;
}

namespace luma::windows {

// Returns the focus to the control the owner last had it on, as SetFocus recorded it. It stays
// where it is if that control is gone, being destroyed, hidden or disabled, itself or through a
// parent.
void GiveFocusBack(HWND owner) {
    Model& model = Model::Get();
    if (model.focus && W(model.focus)) return;
    Window* o = W(owner);
    if (!o || o->destroying) return;
    HWND last = o->lastFocus;
    Window* l = W(last);
    if (l && !l->destroying && IsVisibleChain(*l) && IsEnabledChain(*l)) SetFocus(last);
}

}  // namespace luma::windows

// Already FALSE during WM_DESTROY, although W still finds the window then.
LUMA_API BOOL IsWindow(HWND window) { return W(window) && !W(window)->destroying ? TRUE : FALSE; }

LUMA_API LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
    return proc ? proc(window, message, wParam, lParam) : 0;
}

// Calls the procedure directly and returns its answer. The procedure is read at each call, so a
// subclass takes effect from the next message on.
LUMA_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) {
        SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
        return 0;
    }
    WNDPROC proc = w->proc;
    return proc ? proc(window, message, wParam, lParam)
                : DefWindowProcW(window, message, wParam, lParam);
}

// Only queues the message. The window is checked at this moment and may be gone by the time the
// message is taken out.
LUMA_API BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!W(window)) {
        SetLastError(1400);
        return FALSE;
    }
    Model::Get().posted.push_back(PostedMessage{window, message, wParam, lParam});
    return TRUE;
}

LUMA_API LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(window);
    if (!w) return 0;
    switch (message) {
        case WM_SETTEXT:
            w->text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
            // A top-level window's text is its title, so the frame has to be drawn again as well.
            if (!w->parent) w->frameDirty = true;
            Invalidate(*w);
            return TRUE;
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<LPWSTR>(lParam);
            if (!buffer || wParam == 0) return 0;
            // wParam counts the terminator: a buffer of 5 gets at most 4 characters and the zero.
            // The result leaves the zero out.
            std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::copy_n(w->text.data(), n, buffer);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->text.size());
        case WM_CLOSE:
            // Closing destroys by default, so a window that wants to stay must handle WM_CLOSE
            // itself.
            DestroyWindow(window);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Nothing is drawn, but as in Win32 the pair marks the area as painted, so that it is
            // not asked for again.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        default:
            return 0;
    }
}

// ---- slots -----------------------------------------------------------------------
LUMA_API LONG_PTR GetWindowLongPtrW(HWND window, int index) {
    Window* w = W(window);
    if (!w) {
        SetLastError(1400);
        return 0;
    }
    switch (index) {
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
        case GWLP_ID:
            return w->id;
        case GWLP_USERDATA:
            return w->userData;
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT:
            return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
        default:
            break;
    }
    // A dialog's own slots come before the extra words at the same offsets. On 64-bit Windows
    // DWLP_MSGRESULT is 0 and DWLP_USER is 16, which gives dlgSlots 0 and 2; the procedure has a
    // field of its own.
    if (w->isDialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
        if (index == DWLP_DLGPROC) return reinterpret_cast<LONG_PTR>(w->dlgProc);
        return w->dlgSlots[index / 8];
    }
    // The index is a byte offset and must be a multiple of 8. Offset 16 is word 2 and needs a
    // class with at least 17 extra bytes.
    if (index >= 0 && index % 8 == 0 && static_cast<std::size_t>(index / 8) < w->extra.size())
        return w->extra[static_cast<std::size_t>(index / 8)];
    SetLastError(1413);  // ERROR_INVALID_INDEX
    return 0;
}

LUMA_API LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
    Window* w = W(window);
    if (!w) {
        SetLastError(1400);
        return 0;
    }
    // The getter supplies the former value. A result of 0 can thus be an old value or a failure,
    // and success does not clear the last error.
    LONG_PTR old = GetWindowLongPtrW(window, index);
    switch (index) {
        case GWL_STYLE:
            // Only stores the bits: nothing is repainted and no message is sent. ShowWindow and
            // EnableWindow do that work.
            w->style = static_cast<DWORD>(value);
            return old;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            return old;
        case GWLP_ID:
            w->id = static_cast<int>(value);
            return old;
        case GWLP_USERDATA:
            w->userData = value;
            return old;
        case GWLP_WNDPROC:
            w->proc = reinterpret_cast<WNDPROC>(value);
            return old;
        case GWLP_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            return old;
        default:
            break;
    }
    if (w->isDialog && (index == DWLP_MSGRESULT || index == DWLP_DLGPROC || index == DWLP_USER)) {
        if (index == DWLP_DLGPROC)
            w->dlgProc = reinterpret_cast<DLGPROC>(value);
        else
            w->dlgSlots[index / 8] = value;
        return old;
    }
    if (index >= 0 && index % 8 == 0 && static_cast<std::size_t>(index / 8) < w->extra.size()) {
        w->extra[static_cast<std::size_t>(index / 8)] = value;
        return old;
    }
    SetLastError(1413);
    return 0;
}

LUMA_API LONG GetWindowLongW(HWND window, int index) {
    // Keeps the low 32 bits, so slots that hold pointers need GetWindowLongPtrW.
    return static_cast<LONG>(static_cast<std::uint32_t>(GetWindowLongPtrW(window, index)));
}

LUMA_API LONG SetWindowLongW(HWND window, int index, LONG value) {
    // Styles are bit masks and must not be sign-extended: 0x80000000 has to stay that value in 64
    // bits. Other slots keep their sign, so -1 stays -1.
    LONG_PTR wide = (index == GWL_STYLE || index == GWL_EXSTYLE)
                        ? static_cast<LONG_PTR>(static_cast<DWORD>(value))
                        : static_cast<LONG_PTR>(value);
    return static_cast<LONG>(static_cast<std::uint32_t>(SetWindowLongPtrW(window, index, wide)));
}

// ---- relations -------------------------------------------------------------------
LUMA_API HWND GetParent(HWND window) {
    Window* w = W(window);
    if (!w) return nullptr;
    return w->parent ? w->parent : w->owner;
}

// Follows parent links at any depth. A window is not its own child, and being owned does not
// count.
LUMA_API BOOL IsChild(HWND parent, HWND window) {
    Window* w = W(window);
    while (w && w->parent) {
        if (w->parent == parent) return TRUE;
        w = W(w->parent);
    }
    return FALSE;
}

LUMA_API HWND GetWindow(HWND window, UINT relation) {
    Window* w = W(window);
    if (!w) return nullptr;
    if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (relation == GW_OWNER) return w->owner;
    // A copy of the list the window stands in: its parent's children, or the top-level windows if
    // it has no parent. The four relations below are places in that list, with null past either
    // end.
    std::vector<HWND> siblings = w->parent ? W(w->parent)->children : Model::Get().TopLevels();
    auto at = std::find(siblings.begin(), siblings.end(), window);
    if (at == siblings.end()) return nullptr;
    switch (relation) {
        case GW_HWNDFIRST:
            return siblings.front();
        case GW_HWNDLAST:
            return siblings.back();
        case GW_HWNDNEXT:
            return at + 1 == siblings.end() ? nullptr : *(at + 1);
        case GW_HWNDPREV:
            return at == siblings.begin() ? nullptr : *(at - 1);
        default:
            return nullptr;
    }
}

LUMA_API HWND GetActiveWindow() { return Model::Get().TopmostVisible(); }

LUMA_API BOOL SetForegroundWindow(HWND window) {
    // Any window will do; the top-level one around it is raised. The keyboard focus is not moved
    // here.
    HWND top = TopLevelOf(window);
    Window* t = W(top);
    if (!t || t->destroying) return FALSE;
    Model& model = Model::Get();
    model.Raise(top);
    model.foreground = top;
    return TRUE;
}

LUMA_API HWND GetForegroundWindow() {
    Model& model = Model::Get();
    // The stored handle can outlast its window, so it is checked on reading.
    return W(model.foreground) ? model.foreground : nullptr;
}

// ---- geometry --------------------------------------------------------------------
LUMA_API BOOL GetWindowRect(HWND window, LPRECT rect) {
    Window* w = W(window);
    if (!w || !rect) return FALSE;
    *rect = ScreenWindowRect(*w);
    return TRUE;
}

LUMA_API BOOL GetClientRect(HWND window, LPRECT rect) {
    Window* w = W(window);
    if (!w || !rect) return FALSE;
    *rect = ClientRect(*w);
    return TRUE;
}

LUMA_API BOOL ScreenToClient(HWND window, LPPOINT point) {
    Window* w = W(window);
    if (!w || !point) return FALSE;
    // Only the origin is shifted, with no scaling, so ClientToScreen undoes this exactly.
    POINT o = ScreenClientOrigin(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

LUMA_API BOOL ClientToScreen(HWND window, LPPOINT point) {
    Window* w = W(window);
    if (!w || !point) return FALSE;
    POINT o = ScreenClientOrigin(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

LUMA_API BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    Window* w = W(window);
    if (!w) return FALSE;
    // Marks the old place before the rectangle changes; the second call below marks the new one.
    if (repaint && (w->style & WS_VISIBLE)) InvalidateArea(*w);
    RECT old = w->rect;
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    if (!w->parent) w->frameDirty = true;
    if (repaint && (w->style & WS_VISIBLE)) InvalidateArea(*w);
    // WM_MOVE and WM_SIZE go out only for a real change. WM_SIZE carries the client size, which
    // can be smaller than the width and height passed in.
    if (old.left != w->rect.left || old.top != w->rect.top)
        SendMessageW(window, WM_MOVE, 0, MAKELPARAM(x, y));
    if (old.right - old.left != width || old.bottom - old.top != height) {
        RECT c = ClientRect(*w);
        SendMessageW(window, WM_SIZE, 0, MAKELPARAM(c.right, c.bottom));
    }
    return TRUE;
}

LUMA_API BOOL ShowWindow(HWND window, int command) {
    Window* w = W(window);
    if (!w) return FALSE;
    BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    bool show = command != SW_HIDE;
    // Nothing changes, so no message is sent. The result tells whether the window was visible
    // before, not whether the call worked.
    if (show == static_cast<bool>(was)) return was;
    // Sent before the style bit changes, so the handler still sees the former state.
    SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if ((w = W(window)) == nullptr) return was;
    if (!show) InvalidateArea(*w);
    if (show)
        w->style |= WS_VISIBLE;
    else
        w->style &= ~WS_VISIBLE;
    if (show) {
        InvalidateArea(*w);
        Invalidate(*w);
    }
    // Taking a hidden top-level window out and adding it again gives it the place in the list that
    // a new window would get.
    if (!show && !w->parent) Model::Get().RemoveTopLevel(window), Model::Get().AddTopLevel(window);
    return was;
}

LUMA_API BOOL IsWindowVisible(HWND window) {
    Window* w = W(window);
    return w && IsVisibleChain(*w) ? TRUE : FALSE;
}

// ---- state -----------------------------------------------------------------------
LUMA_API BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = W(window);
    if (!w) return FALSE;
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Enabling an enabled window ends here with FALSE: true == !false. As with ShowWindow, the
    // result is the former state.
    if (static_cast<bool>(enable) == !wasDisabled) return wasDisabled;
    if (enable)
        w->style &= ~WS_DISABLED;
    else
        w->style |= WS_DISABLED;
    Model& model = Model::Get();
    // The focus may also sit on a control inside the window. It is cleared before WM_KILLFOCUS
    // goes out, so the handler finds no focus, and it is not passed on to another control.
    if (!enable && model.focus && (model.focus == window || IsChild(window, model.focus))) {
        HWND lost = model.focus;
        model.focus = nullptr;
        SendMessageW(lost, WM_KILLFOCUS, 0, 0);
    }
    if (!enable && model.capture == window) ReleaseCapture();
    SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    if ((w = W(window)) != nullptr) Invalidate(*w);
    return wasDisabled;
}

// Looks at the window's own bit only, while SetFocus asks about the parents too.
LUMA_API BOOL IsWindowEnabled(HWND window) {
    Window* w = W(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

LUMA_API HWND SetFocus(HWND window) {
    Model& model = Model::Get();
    HWND old = model.focus;
    if (window == old) return old;
    if (window) {
        Window* w = W(window);
        // A disabled or missing target leaves the focus where it was. Null skips this check and
        // just clears the focus.
        if (!w || !IsEnabledChain(*w)) return nullptr;
    }
    // Set before any message, so GetFocus inside the old window's WM_KILLFOCUS handler already
    // gives the new one.
    model.focus = window;
    if (old && W(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // That handler may have moved the focus elsewhere. Then this window must neither be remembered
    // nor get WM_SETFOCUS.
    if (window && model.focus == window) {
        // Dialogs (a page and its sheet alike) remember the control that had
        // the focus last.
        for (Window* at = W(window); at; at = at->parent ? W(at->parent) : nullptr)
            if (at->isDialog && at->handle != window) at->lastFocus = window;
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

LUMA_API HWND GetFocus() { return Model::Get().focus; }

LUMA_API HWND SetCapture(HWND window) {
    Model& model = Model::Get();
    HWND old = model.capture;
    if (!W(window)) return old;
    model.capture = window;
    if (old && old != window)
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

LUMA_API BOOL ReleaseCapture() {
    Model& model = Model::Get();
    HWND old = model.capture;
    // Cleared before the message, so the handler sees no capture and may take a new one.
    model.capture = nullptr;
    if (old && W(old)) SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

LUMA_API HWND GetCapture() { return Model::Get().capture; }

// ---- text ------------------------------------------------------------------------
LUMA_API BOOL SetWindowTextW(HWND window, LPCWSTR text) {
    if (!W(window)) return FALSE;
    // Goes through the window's procedure, so a control can react to its new text. Null counts as
    // empty text.
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE
                                                                                            : FALSE;
}

LUMA_API int GetWindowTextW(HWND window, LPWSTR buffer, int max) {
    if (!W(window) || !buffer || max <= 0) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(max),
                                         reinterpret_cast<LPARAM>(buffer)));
}

LUMA_API int GetWindowTextLengthW(HWND window) {
    if (!W(window)) return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}
