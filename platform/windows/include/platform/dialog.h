// Dialogs: created from classic dialog templates (resource type RT_DIALOG),
// run modally (DialogBoxParamW) or modelessly (CreateDialogParamW), and the
// helpers that address their controls by id.
#pragma once

#include "platform/msgbox.h"  // IDOK, IDCANCEL, ...
#include "platform/types.h"
#include "platform/window.h"

// A dialog procedure returns TRUE when it handled the message; a message's
// own answer goes into the DWLP_MSGRESULT slot.
using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// ---- dialog styles ------------------------------------------------------------
inline constexpr DWORD DS_ABSALIGN = 0x0001;
inline constexpr DWORD DS_SYSMODAL = 0x0002;
inline constexpr DWORD DS_3DLOOK = 0x0004;
inline constexpr DWORD DS_FIXEDSYS = 0x0008;
inline constexpr DWORD DS_LOCALEDIT = 0x0020;
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_NOIDLEMSG = 0x0100;
inline constexpr DWORD DS_SETFOREGROUND = 0x0200;
inline constexpr DWORD DS_CONTROL = 0x0400;
inline constexpr DWORD DS_CENTER = 0x0800;
inline constexpr DWORD DS_CENTERMOUSE = 0x1000;
inline constexpr DWORD DS_CONTEXTHELP = 0x2000;
inline constexpr DWORD DS_SHELLFONT = DS_SETFONT | DS_FIXEDSYS;

// ---- dialog messages ------------------------------------------------------------
inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr UINT DM_REPOSITION = WM_USER + 2;
inline constexpr WORD DC_HASDEFID = 0x534B;  // high word of DM_GETDEFID's answer
inline constexpr UINT WM_NEXTDLGCTL = 0x0028;
inline constexpr UINT WM_GETDLGCODE = 0x0087;

// ---- template layout ---------------------------------------------------------------
// The classic (not EX) layout, little-endian, WORD-aligned:
//   DLGTEMPLATE (18 bytes), menu (0x0000, or 0xFFFF + ordinal, or a string),
//   class (the same), title (zero-terminated UTF-16), with DS_SETFONT the
//   point size (WORD) and face name; then cdit items, each starting on a
//   DWORD boundary: DLGITEMTEMPLATE (18 bytes), class (0xFFFF + atom 0x0080
//   button, 0x0081 edit, 0x0082 static, 0x0083 list box, 0x0084 scroll bar,
//   0x0085 combo box, or a class name), title (0xFFFF + ordinal, or text),
//   creation-data size (WORD) and that many bytes.
// x, y, cx, cy are dialog units: 4 horizontal units are the average character
// width of the template's font, 8 vertical units its height.
#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

// ---- running dialogs -------------------------------------------------------------------
// Finds the template in `instance` (RT_DIALOG, in the platform's language),
// creates the dialog and its controls, sends WM_INITDIALOG
// with `initParam` (a TRUE answer focuses the first tab stop), shows it and
// runs the modal loop until EndDialog. The owner is disabled meanwhile.
// Returns the EndDialog value, or −1 when the template is missing or bad.
LUMA_API INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc,
                                 LPARAM initParam);
LUMA_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                         HWND owner, DLGPROC proc, LPARAM initParam);
// Modeless: created and initialised, visible when the template says WS_VISIBLE;
// input reaches it through whatever modal loop runs (or the automation API).
LUMA_API HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR templateName, HWND parent,
                                 DLGPROC proc, LPARAM initParam);
LUMA_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate,
                                         HWND parent, DLGPROC proc, LPARAM initParam);
// Ends a modal dialog once the current message is handled.
LUMA_API BOOL EndDialog(HWND dialog, INT_PTR result);
LUMA_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels with the dialog's font.
LUMA_API BOOL MapDialogRect(HWND dialog, LPRECT rect);
// The base units of the system font (low word: width, high word: height).
LUMA_API LONG GetDialogBaseUnits();

// ---- controls by id ------------------------------------------------------------------------
LUMA_API HWND GetDlgItem(HWND dialog, int id);
LUMA_API int GetDlgCtrlID(HWND control);
LUMA_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam,
                                     LPARAM lParam);
// Reads the control's text as a number the way the platform does: leading
// blanks skipped, an optional '-' when `isSigned`, then decimal digits up to
// the first other character. *translated is FALSE (and 0 returned) when no
// digit came or the value does not fit in 32 bits (signed or unsigned).
LUMA_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
LUMA_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
LUMA_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max);
LUMA_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
// Checks `check` and unchecks the other buttons from first to last (BM_SETCHECK).
LUMA_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LUMA_API BOOL CheckDlgButton(HWND dialog, int id, UINT check);
LUMA_API UINT IsDlgButtonChecked(HWND dialog, int id);
// Tab and group order as the keyboard walks it.
LUMA_API HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
LUMA_API HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
