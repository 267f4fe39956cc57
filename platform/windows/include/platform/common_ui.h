// The spooler's common property-sheet UI: it runs a printer driver's
// DrvDocumentPropertySheets or DrvDevicePropertySheets as a sheet.
//
// The order of the calls to the driver's function (`sheetUI`):
//   1. PROPSHEETUI_REASON_INIT, lParamInit = the caller's lParam (the
//      DOCUMENTPROPERTYHEADER or DEVICEPROPERTYHEADER); during it the driver
//      adds its pages through pfnComPropSheet (CPSFUNC_ADD_HPROPSHEETPAGE with
//      an HPROPSHEETPAGE, or CPSFUNC_ADD_PROPSHEETPAGEW with a description);
//      it answers with a return value > 0 and sets Result and UserData;
//   2. PROPSHEETUI_REASON_GET_INFO_HEADER, lParam = a PROPSHEETUI_INFO_HEADER;
//   3. the sheet runs; whenever a page calls CPSFUNC_SET_RESULT (lParam1 the
//      handle its add returned, lParam2 the result, CPSUI_OK after an apply),
//      PROPSHEETUI_REASON_SET_RESULT with lParam = a SETRESULT_INFO;
//   4. PROPSHEETUI_REASON_DESTROY, lParam = TRUE when the sheet was closed with
//      OK (or applied), FALSE when cancelled — also after a failed INIT.
// The same PROPSHEETUI_INFO (cbSize, Version 0x0100, hComPropSheet,
// pfnComPropSheet, lParamInit, UserData, Result) is passed every time.
#pragma once

#include "platform/printer_ui.h"
#include "platform/types.h"
#include "platform/window.h"

// pfnComPropSheet functions.
inline constexpr UINT CPSFUNC_ADD_PROPSHEETPAGEW = 1;
inline constexpr UINT CPSFUNC_DELETE_HCOMPROPSHEET = 6;
inline constexpr UINT CPSFUNC_SET_HSTARTPAGE = 7;
inline constexpr UINT CPSFUNC_GET_PAGECOUNT = 8;

// Errors returned by CommonPropertySheetUIW.
inline constexpr LONG ERR_CPSUI_GETLASTERROR = -1;
inline constexpr LONG ERR_CPSUI_ALLOCMEM_FAILED = -2;
inline constexpr LONG ERR_CPSUI_NO_PROPSHEETPAGE = -14;

using PFNPROPSHEETUI = LONG (*)(PPROPSHEETUI_INFO info, LPARAM lParam);

// What GET_INFO_HEADER may fill in: the sheet's caption (pTitle, a WCHAR
// string). 40 bytes here, 20 on the 32-bit platform.
struct PROPSHEETUI_INFO_HEADER {
    WORD cbSize;
    WORD Flags;
    LPCWSTR pTitle;
    HWND hWndParent;
    HINSTANCE hInst;
    union {
        HICON hIcon;
        ULONG_PTR IconID;
    };
};
static_assert(sizeof(PROPSHEETUI_INFO_HEADER) == 40);

// Runs the sheet. Returns CPSUI_OK (1) when it was closed with OK, or with
// Cancel after an Apply; CPSUI_CANCEL (0) when cancelled without an apply;
// ERR_CPSUI_GETLASTERROR when INIT failed; ERR_CPSUI_NO_PROPSHEETPAGE when no
// page was added. *result (may be null) receives the Result of the info after
// the last SET_RESULT (the driver's answer), else the one INIT left.
LUMA_API LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetUI, LPARAM lParam,
                                     LPDWORD result);
