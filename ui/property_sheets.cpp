// DrvDocumentPropertySheets and DrvDevicePropertySheets.
//
// The document entry without a sheet forms the caller's output record from
// the printer's defaults and the caller's input record. The sheets themselves
// (the Paper, Options and Colour Adjust pages, the printer page) are not part
// of this library yet: asking for one fails with ERROR_NOT_SUPPORTED.
#include "platform/error.h"
#include "platform/printer_ui.h"
#include "settings/driver_devmode.h"
#include "ui/settings_session.h"

namespace {
// The common UI's "see the last error" result.
constexpr LONG kFailedSeeLastError = -1;

LONG RefuseSheet() {
    SetLastError(ERROR_NOT_SUPPORTED);
    return kFailedSeeLastError;
}
}  // namespace

LUMA_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    if (pPSUIInfo) return RefuseSheet();
    auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return kFailedSeeLastError;
    }
    if (header->fMode == 0 || !header->pdmOut) return static_cast<LONG>(luma::settings::kRecordSize);

    auto session = luma::ui::SettingsSession::ForHandle(header->hPrinter);
    bool defaultsFormed = session.LoadDefaults();
    if (header->fMode & (DM_UPDATE | DM_COPY)) {
        // The output record would carry no model, paper or resolution.
        if (!defaultsFormed) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return kFailedSeeLastError;
        }
        session.AdoptOutput(header->pdmOut);
    }
    // Without DM_UPDATE or DM_COPY the merge lands in the holder's own copy
    // and goes with it: the caller's records stay as they were.
    if (header->pdmIn) session.Merge(header->pdmIn);
    return 1;
}

LUMA_EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM /*lParam*/) {
    if (!pPSUIInfo || !pPSUIInfo->lParamInit) return 0;
    return RefuseSheet();
}
