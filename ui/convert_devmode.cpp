// DrvConvertDevMode: the spooler's conversion of a settings record into this
// driver's own form, or the driver's default record.
#include "platform/error.h"
#include "platform/printer_ui.h"
#include "settings/driver_devmode.h"
#include "ui/entry_points.h"
#include "ui/settings_session.h"

BOOL luma::ui::ConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                              LONG* pcbNeeded, DWORD fMode) {
    if (!pcbNeeded) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (*pcbNeeded < static_cast<LONG>(luma::settings::kRecordSize)) {
        *pcbNeeded = static_cast<LONG>(luma::settings::kRecordSize);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto session = luma::ui::SettingsSession::ForName(pPrinterName);
    bool defaultsFormed = session.LoadDefaults();
    switch (fMode) {
        case CDM_CONVERT:
            if (!pdmIn || !pdmOut) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            break;
        case CDM_CONVERT351:
        case CDM_DRIVER_DEFAULT:
            if (!pdmOut) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            break;
        default:
            return TRUE;
    }
    // A record formed without the printer's defaults would carry no model,
    // paper or resolution: nothing is written rather than such a record.
    if (!defaultsFormed) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    session.AdoptOutput(pdmOut);
    if (fMode == CDM_CONVERT) session.Merge(pdmIn);
    return TRUE;
}
