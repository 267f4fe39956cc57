// Property sheets: pages made from dialog templates, shown as tabs in a sheet
// frame with OK, Cancel and Apply.
//
// The frame tells the pages what happens with WM_NOTIFY (a PSHNOTIFY whose
// hdr.hwndFrom is the frame): PSN_SETACTIVE when a page is shown,
// PSN_KILLACTIVE before it is left (a page that stores TRUE in DWLP_MSGRESULT
// stays), PSN_APPLY to every page that was ever shown when OK or Apply is
// pressed (a page answering PSNRET_INVALID or PSNRET_INVALID_NOCHANGEPAGE
// stops the apply and is shown), PSN_RESET to those pages on Cancel. A page
// lights Apply with PSM_CHANGED (wParam its own window) and puts it out with
// PSM_UNCHANGED.
#pragma once

#include "platform/dialog.h"
#include "platform/types.h"
#include "platform/window.h"

LUMA_DECLARE_HANDLE(HPROPSHEETPAGE);

struct PROPSHEETPAGEW;
using LPFNPSPCALLBACKW = UINT (*)(HWND window, UINT message, PROPSHEETPAGEW* page);

// The page description. Its fields are laid out naturally for this build:
// 88 bytes here, 48 on the 32-bit platform (the layout with the two header
// titles). CreatePropertySheetPageW copies it (and dwSize − 88 bytes more
// that a caller appends to it); the page's dialog procedure receives the
// copy's address as WM_INITDIALOG's lParam, so `lParam` is the page parameter.
struct PROPSHEETPAGEW {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCWSTR pszTemplate;
        LPCDLGTEMPLATEW pResource;
    };
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT* pcRefParent;
    LPCWSTR pszHeaderTitle;
    LPCWSTR pszHeaderSubTitle;
};
static_assert(sizeof(PROPSHEETPAGEW) == 88);
using LPPROPSHEETPAGEW = PROPSHEETPAGEW*;
using LPCPROPSHEETPAGEW = const PROPSHEETPAGEW*;

inline constexpr DWORD PSP_DEFAULT = 0x0000;
inline constexpr DWORD PSP_DLGINDIRECT = 0x0001;
inline constexpr DWORD PSP_USEHICON = 0x0002;
inline constexpr DWORD PSP_USEICONID = 0x0004;
inline constexpr DWORD PSP_USETITLE =
    0x0008;  // the tab shows pszTitle instead of the template's caption
inline constexpr DWORD PSP_RTLREADING = 0x0010;
inline constexpr DWORD PSP_HASHELP = 0x0020;
inline constexpr DWORD PSP_USEREFPARENT = 0x0040;
inline constexpr DWORD PSP_USECALLBACK = 0x0080;
inline constexpr DWORD PSP_PREMATURE = 0x0400;  // created with the sheet, not when first shown

inline constexpr UINT PSPCB_ADDREF = 0;
inline constexpr UINT PSPCB_RELEASE = 1;
inline constexpr UINT PSPCB_CREATE = 2;

// Null when dwSize is too small or the description is absent. A page handle
// not given to a sheet is freed with DestroyPropertySheetPage.
LUMA_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
LUMA_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

// ---- notifications to the pages ------------------------------------------------
inline constexpr UINT PSN_FIRST = static_cast<UINT>(-200);
inline constexpr UINT PSN_SETACTIVE = PSN_FIRST - 0;
inline constexpr UINT PSN_KILLACTIVE = PSN_FIRST - 1;
inline constexpr UINT PSN_APPLY = PSN_FIRST - 2;
inline constexpr UINT PSN_RESET = PSN_FIRST - 3;
inline constexpr UINT PSN_HELP = PSN_FIRST - 5;
inline constexpr UINT PSN_QUERYCANCEL = PSN_FIRST - 9;

// PSN_APPLY: lParam TRUE when OK was pressed, FALSE for Apply.
// PSN_RESET: lParam TRUE when the frame's close box was used.
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
static_assert(sizeof(PSHNOTIFY) == 32);
using LPPSHNOTIFY = PSHNOTIFY*;

inline constexpr LONG_PTR PSNRET_NOERROR = 0;
inline constexpr LONG_PTR PSNRET_INVALID = 1;
inline constexpr LONG_PTR PSNRET_INVALID_NOCHANGEPAGE = 2;

// ---- messages to the frame ------------------------------------------------------
inline constexpr UINT PSM_SETCURSEL = WM_USER + 101;  // wParam index, lParam page handle (either)
inline constexpr UINT PSM_REMOVEPAGE = WM_USER + 102;
inline constexpr UINT PSM_ADDPAGE = WM_USER + 103;
inline constexpr UINT PSM_CHANGED = WM_USER + 104;  // 0x0468, wParam the page's window
inline constexpr UINT PSM_CANCELTOCLOSE = WM_USER + 107;
inline constexpr UINT PSM_UNCHANGED = WM_USER + 109;  // 0x046D, wParam the page's window
inline constexpr UINT PSM_APPLY = WM_USER + 110;
inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 112;  // wParam PSBTN_*
inline constexpr UINT PSM_GETCURRENTPAGEHWND = WM_USER + 118;
inline constexpr UINT PSM_SETTITLEW = WM_USER + 120;

inline constexpr WPARAM PSBTN_OK = 3;
inline constexpr WPARAM PSBTN_APPLYNOW = 4;
inline constexpr WPARAM PSBTN_CANCEL = 5;

// Control ids of the frame's buttons (IDOK and IDCANCEL are the other two).
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int ID_SHEET_TABS = 0x3020;

// ---- running a sheet --------------------------------------------------------------
// The sheet description: 72 bytes here, 40 on the 32-bit platform.
struct PROPSHEETHEADERW {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCWSTR pszIcon;
    };
    LPCWSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCWSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGEW ppsp;
        HPROPSHEETPAGE* phpage;
    };
    INT (*pfnCallback)(HWND window, UINT message, LPARAM lParam);
};
static_assert(sizeof(PROPSHEETHEADERW) == 72);
using LPCPROPSHEETHEADERW = const PROPSHEETHEADERW*;

inline constexpr DWORD PSH_DEFAULT = 0x0000;
inline constexpr DWORD PSH_PROPTITLE = 0x0001;      // caption "<pszCaption> Properties"
inline constexpr DWORD PSH_PROPSHEETPAGE = 0x0008;  // ppsp, not phpage
inline constexpr DWORD PSH_USEPSTARTPAGE = 0x0040;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr DWORD PSH_MODELESS = 0x0400;  // not supported: the sheet always runs modally

// Runs the sheet modally. Returns 1 when the pages were applied (OK, or
// Apply and then Cancel), 0 when it was cancelled without an apply, −1 when
// it could not be created (no page could be made). Every page handle given is
// consumed, also on failure.
LUMA_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
