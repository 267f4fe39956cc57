// DrvDeviceCapabilities: the spooler's and the applications' capability
// queries, answered from the formed record and the model and paper tables.
#include "platform/printer_ui.h"
#include "ui/capability_answers.h"
#include "ui/entry_points.h"
#include "ui/settings_session.h"

DWORD luma::ui::DeviceCapabilities(HANDLE hPrinter, PWSTR /*pDeviceName*/, WORD iDevCap,
                                   PVOID pvOutput, PDEVMODEW pDevMode) {
    auto session = luma::ui::SettingsSession::ForHandle(hPrinter);
    // Without the printer's defaults there is no model to answer for.
    if (!session.LoadDefaults()) return GDI_ERROR;
    if (pDevMode) session.Merge(pDevMode);
    return luma::ui::AnswerCapability(iDevCap, pvOutput, session.Public(), session.ModelNumber());
}
