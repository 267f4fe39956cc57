// The base of every dialog and property page of the plug-ins: an object
// whose behaviour is its table of virtual operations, driven by one dialog
// procedure for modal dialogs and one for property pages.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/dialog.h"
#include "platform/types.h"
#include "platform/window.h"

namespace luma::framework {

// The procedures handed to the platform. On WM_INITDIALOG the object arrives
// in lParam (the object itself for a modal dialog, the page description
// whose lParam is the object for a page) and is kept in the window's
// DWLP_USER slot; every later message goes to the object found there.
INT_PTR ModalDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class DialogBase {
  public:
    // A non-null module becomes the module of every later load and dialog.
    DialogBase(HMODULE module, WORD templateId);
    virtual ~DialogBase() = default;
    DialogBase(const DialogBase&) = delete;
    DialogBase& operator=(const DialogBase&) = delete;

    // FALSE: values to controls; TRUE: controls to values.
    virtual BOOL ExchangeData(BOOL toValues);
    virtual BOOL OnInitDialog();
    virtual void OnPaint();
    virtual void Draw(HDC dc);
    // IDOK and IDCANCEL with notification 0 end the dialog; anything else is FALSE.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // The three page notifications; the result goes to DWLP_MSGRESULT.
    virtual BOOL OnNotify(WPARAM wParam, const NMHDR* header, LRESULT* result);
    // Non-zero keeps the page active.
    virtual LRESULT OnKillActive();
    virtual LRESULT OnApply();
    virtual void OnOK();
    virtual void OnCancel();
    virtual LRESULT OnSetActive();
    // Runs the dialog modally; returns what EndDialog was given (-1 when it
    // could not be created).
    virtual INT_PTR DoModal(HWND parent);
    virtual INT_PTR WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    WORD TemplateId() const { return templateId_; }
    DLGPROC Procedure() const { return procedure_; }
    HWND Window() const { return window_; }
    // The module every load of the plug-in reads from.
    static HMODULE Module();

  protected:
    DialogBase(HMODULE module, WORD templateId, DLGPROC procedure);

    // Shorthands over the platform's dialog operations, on this window's controls.
    HWND Item(int id) const;
    LRESULT SendItem(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    void EnableItem(int id, bool enable) const;
    void EnableItems(std::initializer_list<int> ids, bool enable) const;
    // GetDlgItemInt, signed; text that is no number gives 0.
    int ItemInt(int id) const;
    std::u16string ItemText(int id, int maxCharacters) const;
    void SetItemText(int id, const std::u16string& text) const;
    bool IsChecked(int id) const;
    void CheckItem(int id, bool checked) const;
    // Focus on an edit with its whole text selected: where a refused value is.
    void FocusAndSelectAll(int id) const;
    // Centres the window on its parent, keeping its size.
    void CentreOnParent() const;

  private:
    friend INT_PTR ModalDialogProc(HWND, UINT, WPARAM, LPARAM);
    friend INT_PTR PageDialogProc(HWND, UINT, WPARAM, LPARAM);

    WORD templateId_;
    DLGPROC procedure_;
    HWND window_ = nullptr;
};

// A property page: a dialog run by PageDialogProc inside the sheet.
class PropertyPageBase : public DialogBase {
  public:
    PropertyPageBase(HMODULE module, WORD templateId)
        : DialogBase(module, templateId, PageDialogProc) {}

    // Filling the controls at WM_INITDIALOG is not a change.
    INT_PTR WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    // Lights the sheet's Apply button: PSM_CHANGED to the sheet with this
    // page, unless the page is only showing values it was given.
    void NotifyChanged() const;

    // While one lives, the notifications that the page's own control updates
    // cause (an up-down writing its edit) do not count as the user's changes.
    class QuietScope {
      public:
        explicit QuietScope(const PropertyPageBase& page) : page_(page) { ++page_.quiet_; }
        ~QuietScope() { --page_.quiet_; }
        QuietScope(const QuietScope&) = delete;
        QuietScope& operator=(const QuietScope&) = delete;

      private:
        const PropertyPageBase& page_;
    };

  private:
    mutable int quiet_ = 0;
};

// The id of the first checked button from `firstId` to `lastId`, or 0.
int FirstCheckedButton(HWND dialog, int firstId, int lastId);

// UDM_SETRANGE's lParam: the highest position in the low word, the lowest in the high word.
inline LPARAM SpinRange(int lowest, int highest) {
    return MAKELONG(static_cast<SHORT>(highest), static_cast<SHORT>(lowest));
}

}  // namespace luma::framework
