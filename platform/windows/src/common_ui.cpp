// The spooler's common property-sheet UI around a driver's sheet function.
#include "platform/common_ui.h"

#include <vector>

#include "model.h"
#include "platform/property_sheet.h"

namespace luma::windows {

namespace {

// Takes a driver's property-sheet function through its life: INIT, in which the driver adds pages
// by calling back into ComPropSheet, then GET_INFO_HEADER, the running sheet, and DESTROY. One
// CommonSheet on the stack of CommonPropertySheetUIW holds the state, and its address is the
// handle the driver passes back, so that handle is dead once the call returns. Pages gather there
// until the sheet runs; later ones are refused. The driver's answer leaves through info.Result.
struct CommonSheet {
    PFNPROPSHEETUI sheetUI = nullptr;
    PROPSHEETUI_INFO info{};
    std::vector<HPROPSHEETPAGE> pages;
    bool running = false;
};

LONG_PTR ComPropSheet(HANDLE hComPropSheet, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* sheet = static_cast<CommonSheet*>(hComPropSheet);
    if (!sheet) return 0;
    switch (function) {
        case CPSFUNC_ADD_HPROPSHEETPAGE:
        case CPSFUNC_ADD_PROPSHEETPAGEW: {
            // A refused page is not stored, so a page handle passed in stays with the caller.
            // Adding stops at 64 pages and once the sheet runs.
            if (sheet->running || !lParam1 || sheet->pages.size() >= 64) return 0;
            HPROPSHEETPAGE page =
                function == CPSFUNC_ADD_HPROPSHEETPAGE
                    ? reinterpret_cast<HPROPSHEETPAGE>(lParam1)
                    : CreatePropertySheetPageW(reinterpret_cast<LPCPROPSHEETPAGEW>(lParam1));
            if (!page) return 0;
            sheet->pages.push_back(page);
            return reinterpret_cast<LONG_PTR>(page);
        }
        case CPSFUNC_SET_RESULT: {
            SETRESULT_INFO result{};
            result.cbSize = sizeof(SETRESULT_INFO);
            result.hSetResult = reinterpret_cast<HANDLE>(lParam1);
            result.Result = lParam2;
            // The driver may send this while it is still handling another reason, and both calls
            // share one info, so Reason is put back after the nested call.
            WORD reason = sheet->info.Reason;
            sheet->info.Reason = PROPSHEETUI_REASON_SET_RESULT;
            sheet->sheetUI(&sheet->info, reinterpret_cast<LPARAM>(&result));
            sheet->info.Reason = reason;
            return 1;
        }
        case CPSFUNC_GET_PAGECOUNT:
            return static_cast<LONG_PTR>(sheet->pages.size());
        case CPSFUNC_SET_HSTARTPAGE:
            return 1;
        default:
            return 0;
    }
}

}  // namespace
}  // namespace luma::windows

using namespace luma::windows;

LUMA_API LONG CommonPropertySheetUIW(HWND owner, PFNPROPSHEETUI sheetUI, LPARAM lParam,
                                     LPDWORD result) {
    if (!sheetUI) return ERR_CPSUI_GETLASTERROR;
    CommonSheet sheet;
    sheet.sheetUI = sheetUI;
    PROPSHEETUI_INFO& info = sheet.info;
    info.cbSize = sizeof(PROPSHEETUI_INFO);
    info.Version = 0x0100;
    info.hComPropSheet = &sheet;
    info.pfnComPropSheet = ComPropSheet;
    info.lParamInit = lParam;
    info.Reason = PROPSHEETUI_REASON_INIT;
    LONG initialised = sheetUI(&info, lParam);
    auto destroy = [&](BOOL ok) {
        info.Reason = PROPSHEETUI_REASON_DESTROY;
        sheetUI(&info, ok);
    };
    // Pages that do not reach PropertySheetW have no other owner, so a failed INIT destroys them
    // here. PropertySheetW destroys the ones it is given.
    auto freePages = [&] {
        for (HPROPSHEETPAGE page : sheet.pages) DestroyPropertySheetPage(page);
        sheet.pages.clear();
    };
    if (initialised <= 0) {
        freePages();
        destroy(FALSE);
        // Read after DESTROY, because the driver can still write Result during that call.
        if (result) *result = static_cast<DWORD>(info.Result);
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof(PROPSHEETUI_INFO_HEADER);
    header.hWndParent = owner;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    sheetUI(&info, reinterpret_cast<LPARAM>(&header));
    if (sheet.pages.empty()) {
        destroy(FALSE);
        if (result) *result = static_cast<DWORD>(info.Result);
        return ERR_CPSUI_NO_PROPSHEETPAGE;
    }
    std::u16string caption =
        header.pTitle ? std::u16string(header.pTitle) : std::u16string(u"Properties");
    sheet.running = true;
    std::vector<HPROPSHEETPAGE> pages = std::move(sheet.pages);
    sheet.pages.clear();
    PROPSHEETHEADERW run{};
    run.dwSize = sizeof(PROPSHEETHEADERW);
    run.hwndParent = owner;
    // Points into caption, which must therefore live until PropertySheetW returns.
    run.pszCaption = caption.c_str();
    run.nPages = static_cast<UINT>(pages.size());
    run.phpage = pages.data();
    INT_PTR shown = PropertySheetW(&run);
    // PropertySheetW returns a positive value for OK, 0 for cancel and -1 for failure; the last
    // two both reach the driver as DESTROY with FALSE.
    bool applied = shown > 0;
    destroy(applied ? TRUE : FALSE);
    if (result) *result = static_cast<DWORD>(info.Result);
    if (shown < 0) return ERR_CPSUI_NO_PROPSHEETPAGE;
    return applied ? CPSUI_OK : CPSUI_CANCEL;
}
