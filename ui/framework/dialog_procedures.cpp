// The two dialog procedures: they find the dialog object of a window and
// hand it every message. Nothing escapes into the platform's modal loop: an
// exception inside a handler ends as FALSE (not handled).
#include "dialog_base.h"
#include "platform/property_sheet.h"

namespace luma::framework {
namespace {

DialogBase* ObjectOf(HWND window) {
    return reinterpret_cast<DialogBase*>(GetWindowLongPtrW(window, DWLP_USER));
}

INT_PTR Dispatch(DialogBase* object, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return object->WindowProc(window, message, wParam, lParam);
    } catch (...) {
        return FALSE;
    }
}

}  // namespace

INT_PTR ModalDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* object = reinterpret_cast<DialogBase*>(lParam);
        if (!object) return FALSE;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
        object->window_ = window;
        return Dispatch(object, window, message, wParam, lParam);
    }
    DialogBase* object = ObjectOf(window);
    if (!object) return FALSE;
    return Dispatch(object, window, message, wParam, lParam);
}

INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
        auto* object = page ? reinterpret_cast<DialogBase*>(page->lParam) : nullptr;
        if (!object) return FALSE;
        SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(object));
        object->window_ = window;
        return Dispatch(object, window, message, wParam, lParam);
    }
    DialogBase* object = ObjectOf(window);
    if (!object) return FALSE;
    return Dispatch(object, window, message, wParam, lParam);
}

}  // namespace luma::framework
