// DrvDeviceCapabilities: the spooler's and the applications' capability
// queries, answered from the formed record and the model and paper tables.
#include "capability_answers.h"
#include "platform/printer_ui.h"
#include "settings_session.h"

LUMA_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, PWSTR /*pDeviceName*/, WORD iDevCap, PVOID pvOutput,
                                        PDEVMODEW pDevMode) {
    auto session = lumaui::SettingsSession::ForHandle(hPrinter);
    // Without the printer's defaults there is no model to answer for.
    if (!session.LoadDefaults()) return GDI_ERROR;
    if (pDevMode) session.Merge(pDevMode);
    return lumaui::AnswerCapability(iDevCap, pvOutput, session.Public(), session.ModelNumber());
}
