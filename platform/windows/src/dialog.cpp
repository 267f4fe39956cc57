// Dialogs: creation from templates, the dialog manager's default handling,
// modal and modeless runs.
#include <algorithm>

#include "controls_internal.h"
#include "dialog_template.h"
#include "model.h"
#include "platform/canvas.h"
#include "platform/control_look.h"
#include "platform/controls.h"
#include "platform/error.h"
#include "platform/gdi.h"
#include "platform/resource.h"

namespace luma::windows {
namespace {

// Builds dialogs from templates, runs them, and offers the calls that programs use on their
// controls. The creation calls find a template and pass it to CreateDialogFromTemplate, which
// makes a hidden window, adds the controls, sends WM_INITDIALOG and shows the result if the
// template says so. Modal calls go on to RunModal, which loops until EndDialog marks the window as
// ending. Messages reach the program's procedure through DialogManagerProc and fall back to
// DefDlgProcW. Much of this runs program code that may destroy the dialog, hence the repeated
// W(handle) lookups.
bool ReturnsDirectly(UINT message) {
    // For these messages the procedure's return value is itself the answer, a focus flag or a
    // brush. For others it only says whether the message was handled.
    return message == WM_INITDIALOG ||
           (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC) ||
           message == 0x0132 /* WM_CTLCOLORMSGBOX */ || message == 0x0134 /* WM_CTLCOLORLISTBOX */;
}

// Makes the push button with newId the default one and turns the others back into plain ones.
// Check boxes, radio buttons and group boxes are passed over, since changing their type bits would
// make them another control.
void UpdateDefaultStyles(Window& dialog, int newId) {
    for (HWND child : dialog.children) {
        Window* c = W(child);
        if (!c || c->className != WC_BUTTONW) continue;
        DWORD type = c->style & BS_TYPEMASK;
        if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) continue;
        DWORD wanted = c->id == newId ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (type != wanted) {
            // Only the type bits are swapped; the button's other style bits survive.
            c->style = (c->style & ~BS_TYPEMASK) | wanted;
            Invalidate(*c);
        }
    }
}

void FillFace(HWND window, HDC dc) {
    RECT c{};
    GetClientRect(window, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace

// Offers each message to the program's procedure first. During creation dlgProc is not yet set, so
// early messages go straight to the default handling.
LRESULT DialogManagerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* d = W(window);
    if (!d) return 0;
    DLGPROC proc = d->dlgProc;
    INT_PTR handled = proc ? proc(window, message, wParam, lParam) : FALSE;
    // The procedure may have destroyed the dialog, and then there is no window left to read a
    // result from.
    if ((d = W(window)) == nullptr) return handled;
    if (ReturnsDirectly(message)) return handled;
    // A nonzero return means handled; the actual result is then taken from dlgSlots[0].
    if (handled) return d->dlgSlots[0];
    return DefDlgProcW(window, message, wParam, lParam);
}

const BYTE* FindDialogTemplate(HINSTANCE instance, LPCWSTR name, std::size_t* size) {
    *size = 0;
    HRSRC found = FindResourceW(instance, name, RT_DIALOG);
    if (!found) return nullptr;
    *size = SizeofResource(instance, found);
    return static_cast<const BYTE*>(LockResource(LoadResource(instance, found)));
}

// Returns null when the template does not parse, a window cannot be made, or program code destroys
// the dialog on the way. A child dialog sits in its parent at the template's position, while any
// other is a top-level window owned by the parent's top-level window.
HWND CreateDialogFromTemplate(HINSTANCE instance, const BYTE* data, std::size_t size,
                              int templateId, HWND parent, DLGPROC proc, LPARAM initParam,
                              bool child) {
    auto parsed = ParseDialogTemplate(data, size);
    if (!parsed) {
        SetLastError(1812);  // ERROR_RESOURCE_DATA_NOT_FOUND
        return nullptr;
    }
    const DialogTemplateData& t = *parsed;
    std::u16string face = t.face.empty() ? std::u16string(u"MS Shell Dlg") : t.face;
    int points = t.face.empty() ? 8 : t.pointSize;
    SIZE units = gdi::DialogBaseUnits(face, points);
    // Every size is scaled by these units, so a failed measurement must not leave them at zero.
    if (units.cx <= 0 || units.cy <= 0) units = SIZE{6, 13};
    // Template units are a quarter of the base width and an eighth of the base height. With 6 by
    // 13 units, 50 across gives 75 pixels and 14 down gives 22.75, which MulDiv rounds to 23.
    auto px = [&](int v) { return MulDiv(v, units.cx, 4); };
    auto py = [&](int v) { return MulDiv(v, units.cy, 8); };

    // The dialog stays hidden until WM_INITDIALOG has been handled; the template's own style
    // decides at the end whether to show it.
    DWORD style = t.style & ~WS_VISIBLE;
    if (child) style = (style & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU)) | WS_CHILD;
    HWND owner = parent ? TopLevelOf(parent) : nullptr;
    // Created with no size, because the final rectangle depends on the frame metrics and base
    // units filled in below.
    HWND handle =
        CreateWindowExW(t.exStyle | (child ? WS_EX_CONTROLPARENT : 0), WC_DIALOGW, t.title.c_str(),
                        style, 0, 0, 0, 0, child ? parent : owner, nullptr, instance, nullptr);
    Window* d = W(handle);
    if (!d) return nullptr;
    d->isDialog = true;
    d->kind = child ? WindowKind::None : WindowKind::Dialog;
    d->templateId = templateId;
    d->fontFace = face;
    d->fontPointSize = points;
    d->baseUnits = units;
    if (!child && (style & (WS_CAPTION | WS_BORDER | WS_DLGFRAME | DS_MODALFRAME))) {
        gdi::FrameMetrics frame = gdi::DialogFrameMetrics(style);
        d->clientInset =
            RECT{frame.border, frame.border + frame.captionHeight, frame.border, frame.border};
    }
    // The template gives the size of the client area, so the frame and caption are added around
    // it.
    LONG width = px(t.cx) + d->clientInset.left + d->clientInset.right;
    LONG height = py(t.cy) + d->clientInset.top + d->clientInset.bottom;
    LONG x = child ? px(t.x) : 0, y = child ? py(t.y) : 0;
    if (!child) {
        RECT ownerRect{0, 0, 0, 0};
        if (owner && GetWindowRect(owner, &ownerRect)) {
            // Centres over the owner but never left of or above 0. With an owner from 100 to 900
            // and a width of 300, x is 100 + (800 - 300) / 2 = 350. Without an owner the dialog
            // stays at 0, 0.
            x = std::max<LONG>(0, ownerRect.left + (ownerRect.right - ownerRect.left - width) / 2);
            y = std::max<LONG>(0, ownerRect.top + (ownerRect.bottom - ownerRect.top - height) / 2);
        }
    }
    d->rect = RECT{x, y, x + width, y + height};
    // The procedure hears of the controls as they are made (a buddy's first
    // text), before WM_INITDIALOG, as on the platform.
    d->dlgProc = proc;

    for (const TemplateItem& item : t.items) {
        // Items are forced to be children, whatever the template says.
        DWORD itemStyle = (item.style | WS_CHILD) & ~WS_POPUP;
        // A title given as an ordinal is a resource id and not text, so the control starts with an
        // empty title and a static gets the id below.
        HWND control = CreateWindowExW(
            item.exStyle, item.className.c_str(), item.titleOrdinal >= 0 ? u"" : item.title.c_str(),
            itemStyle, px(item.x), py(item.y), px(item.cx), py(item.cy), handle,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
        if (!control) {
            // One control that cannot be made gives up the whole dialog.
            DestroyWindow(handle);
            return nullptr;
        }
        Window* c = W(control);
        if (c && item.titleOrdinal >= 0 && c->className == WC_STATICW)
            SetStaticIcon(*c, item.titleOrdinal);
        // The procedure is already live, so a notification sent while the control was made may
        // have destroyed the dialog.
        if ((d = W(handle)) == nullptr) return nullptr;
        // A default push button in the template supplies the default id, but only while that id is
        // still IDOK. Once another id is taken, later default buttons do not replace it.
        if (c && c->className == WC_BUTTONW && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            d->defId == IDOK)
            d->defId = c->id;
    }
    HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
    // The answer comes back unchanged through DialogManagerProc, because ReturnsDirectly lists
    // WM_INITDIALOG.
    LRESULT focusDefault =
        SendMessageW(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    if ((d = W(handle)) == nullptr) return nullptr;
    // TRUE from the procedure asks for the focus on the first tab stop, found
    // while the dialog is still hidden.
    if (focusDefault && !child) FocusFirstTabStop(handle);
    // Tests the template's style, as WS_VISIBLE was removed from the local copy.
    if (t.style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

namespace {

// Runs a created dialog to its end, destroys it and returns the value given to EndDialog, or -1 if
// the window is already gone.
INT_PTR RunModal(HWND dialog) {
    Window* d = W(dialog);
    if (!d) return -1;
    HWND owner = d->owner;
    // An owner that was disabled beforehand must stay so afterwards, so only one that was enabled
    // is switched off and on again.
    bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    // EndDialog may already have been called from WM_INITDIALOG; then the dialog is not shown here
    // and the loop's condition holds from the start.
    if (!d->ending) ShowWindow(dialog, SW_SHOW);
    RunModalLoop(dialog, [dialog] {
        Window* w = W(dialog);
        return !w || w->ending;
    });
    // This remains the result if the window was destroyed without leaving one to read.
    INT_PTR result = IDCANCEL;
    if (Window* w = W(dialog)) result = w->endResult;
    // The owner is enabled before the dialog is destroyed, since a disabled window cannot take
    // activation back.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    DestroyWindow(dialog);
    GiveFocusBack(owner);
    Model::Get().lastDialogResult = result;
    return result;
}

}  // namespace

void TabFocus(HWND control) {
    Window* c = W(control);
    if (!c) return;
    SetFocus(control);
    // Moving into an edit selects its whole text, so typing replaces it. The lookup is repeated
    // because focus handlers may have destroyed the control.
    if ((c = W(control)) != nullptr && c->className == WC_EDITW) EditSelectAll(*c);
}

}  // namespace luma::windows

using namespace luma::windows;

LUMA_API LRESULT DefDlgProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* d = W(window);
    if (!d) return 0;
    switch (message) {
        case DM_GETDEFID:
            // DC_HASDEFID in the high word tells a real id apart from the plain 0 that means there
            // is no default.
            return d->defId ? MAKELRESULT(d->defId, DC_HASDEFID) : 0;
        case DM_SETDEFID:
            d->defId = static_cast<int>(wParam);
            UpdateDefaultStyles(*d, d->defId);
            return TRUE;
        case WM_CLOSE: {
            HWND cancel = GetDlgItem(window, IDCANCEL);
            // A disabled Cancel button also blocks closing. With no such button the command is
            // still sent, with a null control handle.
            if (cancel && !IsWindowEnabled(cancel)) return 0;
            SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                         reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ERASEBKGND:
            FillFace(window, reinterpret_cast<HDC>(wParam));
            return TRUE;
        case WM_NEXTDLGCTL: {
            // With lParam set, wParam is the control to focus. Otherwise wParam is a direction,
            // and nonzero means the previous tab stop.
            HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                                 : GetNextDlgTabItem(window, GetFocus(), wParam ? TRUE : FALSE);
            if (target) TabFocus(target);
            return 0;
        }
        case WM_SETFOCUS:
            // The remembered control may have been destroyed or moved elsewhere, so it is used
            // only if it still exists inside this dialog.
            if (d->lastFocus && W(d->lastFocus) && IsChild(window, d->lastFocus))
                SetFocus(d->lastFocus);
            else
                FocusFirstTabStop(window);
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

LUMA_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                                 LPARAM initParam) {
    std::size_t size = 0;
    const BYTE* data = FindDialogTemplate(instance, templateName, &size);
    if (!data) {
        SetLastError(1812);
        return -1;
    }
    // Only a numeric resource name yields an id; a dialog named by a string gets 0.
    int id = IS_INTRESOURCE(templateName)
                 ? static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName))
                 : 0;
    HWND dialog = CreateDialogFromTemplate(instance, data, size, id, owner, proc, initParam, false);
    if (!dialog) return -1;
    return RunModal(dialog);
}

LUMA_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                         HWND owner, DLGPROC proc, LPARAM initParam) {
    HWND dialog = CreateDialogFromTemplate(instance, reinterpret_cast<const BYTE*>(dialogTemplate),
                                           1u << 20, 0, owner, proc, initParam, false);
    if (!dialog) return -1;
    return RunModal(dialog);
}

LUMA_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent,
                                 DLGPROC proc, LPARAM initParam) {
    std::size_t size = 0;
    const BYTE* data = FindDialogTemplate(instance, templateName, &size);
    if (!data) {
        SetLastError(1812);
        return nullptr;
    }
    int id = IS_INTRESOURCE(templateName)
                 ? static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName))
                 : 0;
    // Parsed here only to learn whether the template asks for a child dialog. A template that does
    // not parse is reported by CreateDialogFromTemplate, which parses it again.
    auto parsed = ParseDialogTemplate(data, size);
    bool child = parsed && (parsed->style & WS_CHILD) && parent;
    return CreateDialogFromTemplate(instance, data, size, id, parent, proc, initParam, child);
}

LUMA_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                         HWND parent, DLGPROC proc, LPARAM initParam) {
    bool child = dialogTemplate && (dialogTemplate->style & WS_CHILD) && parent;
    return CreateDialogFromTemplate(instance, reinterpret_cast<const BYTE*>(dialogTemplate),
                                    1u << 20, 0, parent, proc, initParam, child);
}

// Only marks the dialog and stores the result, so the calling procedure can carry on with a valid
// window. RunModal sees the mark and does the destroying; a modeless dialog is not destroyed by
// this call.
LUMA_API BOOL EndDialog(HWND dialog, INT_PTR result) {
    Window* d = W(dialog);
    if (!d || !d->isDialog) return FALSE;
    d->ending = true;
    d->endResult = result;
    return TRUE;
}

// Uses the base units stored at creation, so the result matches how the dialog's own controls were
// scaled. With 6 by 13 units, 7 across becomes 10.5, rounded to 11.
LUMA_API BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    Window* d = W(dialog);
    if (!d || !d->isDialog || !rect) return FALSE;
    rect->left = MulDiv(rect->left, d->baseUnits.cx, 4);
    rect->right = MulDiv(rect->right, d->baseUnits.cx, 4);
    rect->top = MulDiv(rect->top, d->baseUnits.cy, 8);
    rect->bottom = MulDiv(rect->bottom, d->baseUnits.cy, 8);
    return TRUE;
}

// A fixed pair, width in the low word and height in the high word, independent of any dialog's own
// font.
LUMA_API LONG GetDialogBaseUnits() { return MAKELONG(8, 16); }

LUMA_API HWND GetDlgItem(HWND dialog, int id) {
    Window* d = W(dialog);
    if (!d) return nullptr;
    // Searches direct children only, and the first match wins when ids repeat.
    for (HWND child : d->children)
        if (Window* c = W(child); c && c->id == id) return child;
    SetLastError(1421);  // ERROR_CONTROL_ID_NOT_FOUND
    return nullptr;
}

LUMA_API int GetDlgCtrlID(HWND control) {
    Window* c = W(control);
    return c && c->parent ? c->id : 0;
}

LUMA_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, which looks the same as a control that answered 0.
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

LUMA_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // Leaves an empty string for callers that ignore the return value.
        if (buffer && max > 0) buffer[0] = 0;
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(control, buffer, max));
}

LUMA_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

// Reads optional blanks, a minus if signed, then digits up to the first other character, so
// "12abc" gives 12. A result of 0 is ambiguous without translated, which tells a real zero from a
// failure.
LUMA_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    // Cleared first, so that each early return below reports failure.
    if (translated) *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    Window* c = W(control);
    int length = static_cast<int>(SendMessageW(control, WM_GETTEXTLENGTH, 0, 0));
    // At most 4096 characters are read, plus one place for the terminator.
    std::u16string text(static_cast<std::size_t>(std::clamp(length, 0, 4096)) + 1, u'\0');
    SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    (void)c;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    unsigned long long value = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        value = value * 10 + static_cast<unsigned>(text[i] - u'0');
        // Checking after each digit keeps the 64-bit value from ever wrapping, however long the
        // number is.
        if (value > 0xFFFFFFFFull) return 0;
    }
    if (digits == 0) return 0;
    if (isSigned) {
        // The signed range is lopsided: 2147483647 is the largest positive value, but 2147483648
        // is allowed after a minus.
        if (!negative && value > 0x7FFFFFFFull) return 0;
        if (negative && value > 0x80000000ull) return 0;
        if (translated) *translated = TRUE;
        // Negated in 64 bits, because 2147483648 has no positive form in an int.
        long long v = negative ? -static_cast<long long>(value) : static_cast<long long>(value);
        return static_cast<UINT>(static_cast<int>(v));
    }
    if (translated) *translated = TRUE;
    return static_cast<UINT>(value);
}

LUMA_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    // The same bits can read two ways: 0xFFFFFFFF becomes "-1" when signed and "4294967295" when
    // not.
    std::string digits = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    // Widening character by character is enough here, since only ASCII digits and a minus occur.
    std::u16string text(digits.begin(), digits.end());
    return SetDlgItemTextW(dialog, id, text.c_str());
}

LUMA_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    if (!W(dialog)) return FALSE;
    // Both ends are included and ids without a control are skipped. A check value outside the
    // range leaves every button in it cleared.
    for (int id = first; id <= last; ++id) {
        HWND control = GetDlgItem(dialog, id);
        if (control)
            SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LUMA_API BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

LUMA_API UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    // A missing control reads as 0, the same as BST_UNCHECKED.
    return control ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}
