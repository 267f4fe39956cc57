/*
 * Gives dialogs and property pages their default behaviour: WindowProc turns paint, notify, init
 * and command messages into virtual calls that a derived class overrides. Values go to the
 * controls once, after OnInitDialog, and are read back when a page gains or loses activation. The
 * dialog procedures set window_ before they pass on WM_INITDIALOG, so the control helpers work
 * from that message on. Pages add a counter that holds back change notices while they fill their
 * own controls.
 */
#include "dialog_base.h"

#include <algorithm>
#include <vector>

#include "platform/controls.h"
#include "platform/property_sheet.h"
#include "ui/framework/module_handle.h"

namespace luma::framework {

DialogBase::DialogBase(HMODULE module, WORD templateId)
    : DialogBase(module, templateId, ModalDialogProc) {}

DialogBase::DialogBase(HMODULE module, WORD templateId, DLGPROC procedure)
    : templateId_(templateId), procedure_(procedure) {
    NoteResourceModule(module);
}

HMODULE DialogBase::Module() { return ResourceModule(); }

BOOL DialogBase::ExchangeData(BOOL /*toValues*/) { return TRUE; }

BOOL DialogBase::OnInitDialog() { return TRUE; }

// Override Draw for custom drawing. The BeginPaint and EndPaint pair must stay, since it validates
// the window; without it WM_PAINT would keep coming.
void DialogBase::OnPaint() {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    if (dc) Draw(dc);
    EndPaint(window_, &paint);
}

void DialogBase::Draw(HDC /*dc*/) {}

BOOL DialogBase::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
    // The high word is the notification code, 0 for a button click; a control's other
    // notifications are left unhandled.
    if (HIWORD(wParam) != 0) return FALSE;
    switch (LOWORD(wParam)) {
        case IDOK:
            OnOK();
            return TRUE;
        case IDCANCEL:
            OnCancel();
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL DialogBase::OnNotify(WPARAM /*wParam*/, const NMHDR* header, LRESULT* result) {
    *result = 0;
    if (!header) return FALSE;
    switch (header->code) {
        // No exchange happens here: the sheet sends PSN_KILLACTIVE to the active page before
        // PSN_APPLY, so its values have been read by then.
        case PSN_APPLY:
            *result = OnApply();
            return TRUE;
        case PSN_KILLACTIVE:
            // The controls are read first so that an OnKillActive override can judge what the user
            // entered and refuse to leave.
            ExchangeData(TRUE);
            *result = OnKillActive();
            return TRUE;
        // The result stays 0, which accepts the activation.
        case PSN_SETACTIVE:
            ExchangeData(TRUE);
            OnSetActive();  // its answer is not the sheet's business
            return TRUE;
        default:
            return FALSE;
    }
}

LRESULT DialogBase::OnKillActive() { return 0; }
LRESULT DialogBase::OnApply() { return 0; }
// These two numbers are what DoModal returns: 1 after OK, 2 after Cancel.
void DialogBase::OnOK() { EndDialog(window_, 1); }
void DialogBase::OnCancel() { EndDialog(window_, 2); }
LRESULT DialogBase::OnSetActive() { return 0; }

INT_PTR DialogBase::DoModal(HWND parent) {
    // The object travels as lParam to WM_INITDIALOG, where ModalDialogProc ties it to the window.
    return DialogBoxParamW(Module(), MAKEINTRESOURCEW(templateId_), parent, procedure_,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR DialogBase::WindowProc(HWND /*window*/, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return TRUE;
        case WM_NOTIFY: {
            LRESULT result = 0;
            BOOL handled = OnNotify(wParam, reinterpret_cast<const NMHDR*>(lParam), &result);
            // A dialog procedure's return value only says whether the message was handled; the
            // sheet reads the notification's answer from this slot.
            SetWindowLongPtrW(window_, DWLP_MSGRESULT, result);
            return handled;
        }
        case WM_INITDIALOG: {
            // OnInitDialog comes first, so whatever an override sets up there, such as list
            // entries or ranges, exists before the values are shown. Its answer tells the platform
            // whether to set the default focus.
            BOOL answer = OnInitDialog();
            ExchangeData(FALSE);
            return answer;
        }
        case WM_COMMAND:
            return OnCommand(wParam, lParam);
        default:
            return FALSE;
    }
}

HWND DialogBase::Item(int id) const { return GetDlgItem(window_, id); }

LRESULT DialogBase::SendItem(int id, UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(window_, id, message, wParam, lParam);
}

void DialogBase::EnableItem(int id, bool enable) const {
    EnableWindow(Item(id), enable ? TRUE : FALSE);
}

void DialogBase::EnableItems(std::initializer_list<int> ids, bool enable) const {
    for (int id : ids) EnableItem(id, enable);
}

int DialogBase::ItemInt(int id) const {
    BOOL translated = FALSE;
    return static_cast<int>(GetDlgItemInt(window_, id, &translated, TRUE));
}

std::u16string DialogBase::ItemText(int id, int maxCharacters) const {
    if (maxCharacters <= 0) return {};
    // One unit more than the text, because GetDlgItemTextW counts the terminator in the size it is
    // given.
    std::vector<WCHAR> buffer(static_cast<std::size_t>(maxCharacters) + 1, u'\0');
    UINT count = GetDlgItemTextW(window_, id, buffer.data(), maxCharacters + 1);
    return std::u16string(buffer.data(),
                          std::min<std::size_t>(count, static_cast<std::size_t>(maxCharacters)));
}

void DialogBase::SetItemText(int id, const std::u16string& text) const {
    SetDlgItemTextW(window_, id, text.c_str());
}

bool DialogBase::IsChecked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }

void DialogBase::CheckItem(int id, bool checked) const {
    SendItem(id, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DialogBase::FocusAndSelectAll(int id) const {
    SetFocus(Item(id));
    SendItem(id, EM_SETSEL, 0, -1);
}

void DialogBase::CentreOnParent() const {
    RECT own{};
    RECT parent{};
    GetWindowRect(window_, &own);
    HWND parentWindow = GetParent(window_);
    if (!parentWindow || !GetWindowRect(parentWindow, &parent)) return;
    // Integer halves rounded toward zero, as the platform's own dialogs do.
    LONG left = (parent.left + parent.right + own.left - own.right) / 2;
    // With a parent from 100 to 500 and an own height of 200, the top is (600 - 200) / 2 = 200.
    LONG top = (parent.top + parent.bottom + own.top - own.bottom) / 2;
    MoveWindow(window_, left, top, own.right - own.left, own.bottom - own.top, TRUE);
}

INT_PTR PropertyPageBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return DialogBase::WindowProc(window, message, wParam, lParam);
    // Covers both OnInitDialog and the first ExchangeData, since setting an edit's text sends a
    // change notification just as typing does. The scope ends even when a handler throws.
    QuietScope quiet(*this);
    return DialogBase::WindowProc(window, message, wParam, lParam);
}

void PropertyPageBase::NotifyChanged() const {
    // A count rather than a flag, so that nested scopes stay quiet until the outermost one ends.
    if (quiet_ > 0) return;
    SendMessageW(GetParent(Window()), PSM_CHANGED, reinterpret_cast<WPARAM>(Window()), 0);
}

int FirstCheckedButton(HWND dialog, int firstId, int lastId) {
    for (int id = firstId; id <= lastId; ++id)
        if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) return id;
    return 0;
}

}  // namespace luma::framework
