// DrvDocumentPropertySheets and DrvDevicePropertySheets.
//
// Without a sheet the document entry forms the caller's output record from
// the printer's defaults and the caller's input record. With a sheet the
// common property-sheet UI calls both entries once per reason: INIT creates
// the sheet context and adds the pages, SET_RESULT (after a page applied)
// copies the working record out, DESTROY frees everything.
#include <cstring>
#include <new>

#include "platform/common_ui.h"
#include "platform/error.h"
#include "platform/printer_ui.h"
#include "platform/property_sheet.h"
#include "settings/driver_devmode.h"
#include "settings/recompute_paper_fields.h"
#include "ui/entry_points.h"
#include "ui/framework/dialog_base.h"
#include "ui/pages/device_sheet.h"
#include "ui/pages/document_sheet.h"
#include "ui/settings_session.h"

namespace {

using luma::settings::DriverDevMode;
using luma::ui::DeviceSheetContext;
using luma::ui::DocumentSheetContext;

// The common UI's "see the last error" result.
constexpr LONG kFailedSeeLastError = -1;

LONG Fail(DWORD error) {
    SetLastError(error);
    return kFailedSeeLastError;
}

// Only what the record says it holds is read from it.
void MergeCallerRecord(luma::settings::SettingsHolder& holder, const DEVMODEW* in) {
    std::size_t claimed = static_cast<std::size_t>(in->dmSize) + in->dmDriverExtra;
    holder.Merge(in, claimed);
}

LONG DocumentSheetsWithoutSheet(LPARAM lParam) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    if (!header) return Fail(ERROR_INVALID_PARAMETER);
    if (header->fMode == 0 || !header->pdmOut)
        return static_cast<LONG>(luma::settings::kRecordSize);

    auto session = luma::ui::SettingsSession::ForHandle(header->hPrinter);
    bool defaultsFormed = session.LoadDefaults();
    if (header->fMode & (DM_UPDATE | DM_COPY)) {
        // The output record would carry no model, paper or resolution.
        if (!defaultsFormed) return Fail(ERROR_INVALID_PRINTER_NAME);
        session.AdoptOutput(header->pdmOut);
    }
    // Without DM_UPDATE or DM_COPY the merge lands in the holder's own copy
    // and goes with it: the caller's records stay as they were.
    if (header->pdmIn) session.Merge(header->pdmIn);
    return 1;
}

LONG InitDocumentSheet(PROPSHEETUI_INFO& info, DOCUMENTPROPERTYHEADER& header) {
    // Without the common UI's callback no page can be added or report.
    if (!info.pfnComPropSheet) return Fail(ERROR_INVALID_PARAMETER);
    auto context = std::make_unique<DocumentSheetContext>(info.hComPropSheet, info.pfnComPropSheet,
                                                          (header.fMode & DM_NOPERMISSION) == 0);
    auto& holder = context->Holder();
    if (!holder.OpenForHandle(luma::framework::DialogBase::Module(), header.hPrinter))
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    // Pages without a model, paper or resolution would show nothing true.
    if (!holder.LoadDefaults()) return Fail(ERROR_INVALID_PRINTER_NAME);
    if ((header.fMode & DM_MODIFY) && header.pdmIn) MergeCallerRecord(holder, header.pdmIn);
    context->AddPages();
    info.Result = 0;
    info.UserData = reinterpret_cast<ULONG_PTR>(context.release());
    return 1;
}

void CopyRecordOut(DocumentSheetContext& context, DOCUMENTPROPERTYHEADER& header) {
    if (!(header.fMode & (DM_UPDATE | DM_COPY)) || !header.pdmOut) return;
    // A caller's buffer that says it is smaller than the record gets nothing.
    if (header.cbOut != 0 && header.cbOut < luma::settings::kRecordSize) return;
    DriverDevMode* record = context.Holder().Record();
    // The pages store what they show; the fields that follow from paper and
    // orientation are brought in line before the record leaves the sheet.
    luma::settings::RecomputePaperFields(*record);
    std::memcpy(header.pdmOut, record, luma::settings::kRecordSize);
}

// The sheet's caption is the printer's name (the caller's string, which
// outlives the sheet).
void NameTheSheet(LPWSTR printerName, LPARAM lParam) {
    auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
    if (header && printerName && header->cbSize >= sizeof(PROPSHEETUI_INFO_HEADER))
        header->pTitle = printerName;
}

LONG DocumentSheets(PROPSHEETUI_INFO& info, LPARAM lParam) {
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info.lParamInit);
    if (!header) return 0;
    if (info.Reason == PROPSHEETUI_REASON_INIT) return InitDocumentSheet(info, *header);
    auto* context = reinterpret_cast<DocumentSheetContext*>(info.UserData);
    if (!context) return 1;  // a sheet whose initialisation failed has nothing to do
    switch (info.Reason) {
        case PROPSHEETUI_REASON_DESTROY:
            delete context;
            info.UserData = 0;
            break;
        case PROPSHEETUI_REASON_SET_RESULT:
            CopyRecordOut(*context, *header);
            break;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            NameTheSheet(header->pszPrinterName, lParam);
            break;
        default:  // reasons of later platforms
            break;
    }
    return 1;
}

LONG DeviceSheets(PROPSHEETUI_INFO& info, LPARAM lParam) {
    auto* header = reinterpret_cast<DEVICEPROPERTYHEADER*>(info.lParamInit);
    if (info.Reason == PROPSHEETUI_REASON_INIT) {
        if (!info.pfnComPropSheet) return Fail(ERROR_INVALID_PARAMETER);
        auto context = std::make_unique<DeviceSheetContext>();
        context->header = header;
        context->page =
            std::make_unique<luma::ui::DevicePage>(luma::framework::DialogBase::Module());
        PROPSHEETPAGEW description{};
        description.dwSize = sizeof description;
        description.hInstance = luma::framework::DialogBase::Module();
        description.pszTemplate = MAKEINTRESOURCEW(context->page->TemplateId());
        description.pfnDlgProc = context->page->Procedure();
        description.lParam = reinterpret_cast<LPARAM>(context->page.get());
        if (HPROPSHEETPAGE created = CreatePropertySheetPageW(&description)) {
            if (info.pfnComPropSheet(info.hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE,
                                     reinterpret_cast<LPARAM>(created), 0) == 0)
                DestroyPropertySheetPage(created);
        }
        info.Result = 0;
        info.UserData = reinterpret_cast<ULONG_PTR>(context.release());
        return 1;
    }
    auto* context = reinterpret_cast<DeviceSheetContext*>(info.UserData);
    if (!context) return 1;
    switch (info.Reason) {
        case PROPSHEETUI_REASON_DESTROY:
            delete context;
            info.UserData = 0;
            break;
        case PROPSHEETUI_REASON_SET_RESULT:
            if (const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam))
                info.Result = static_cast<ULONG_PTR>(result->Result);
            break;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            if (context->header) NameTheSheet(context->header->pszPrinterName, lParam);
            break;
        default:
            break;
    }
    return 1;
}

}  // namespace

LONG luma::ui::DocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    try {
        if (!pPSUIInfo) return DocumentSheetsWithoutSheet(lParam);
        return DocumentSheets(*pPSUIInfo, lParam);
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        return Fail(ERROR_CAN_NOT_COMPLETE);
    }
}

LONG luma::ui::DevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    if (!pPSUIInfo || !pPSUIInfo->lParamInit) return 0;
    try {
        return DeviceSheets(*pPSUIInfo, lParam);
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        return Fail(ERROR_CAN_NOT_COMPLETE);
    }
}
