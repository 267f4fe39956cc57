// DrvPrinterEvent: the spooler tells the driver about printers it adds,
// removes or refreshes; the driver keeps nothing of its own for them.
#include "platform/error.h"
#include "platform/printer_ui.h"
#include "ui/entry_points.h"

BOOL luma::ui::PrinterEvent(LPWSTR /*pPrinterName*/, INT DriverEvent, DWORD /*Flags*/,
                            LPARAM /*lParam*/) {
    switch (DriverEvent) {
        case PRINTER_EVENT_ADD_CONNECTION:
        case PRINTER_EVENT_DELETE_CONNECTION:
        case PRINTER_EVENT_INITIALIZE:
        case PRINTER_EVENT_DELETE:
        case PRINTER_EVENT_CACHE_REFRESH:
        case PRINTER_EVENT_CACHE_DELETE:
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        default:
            return FALSE;
    }
}
