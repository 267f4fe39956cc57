// The plug-in's face: every entry point the spooler and the applications look
// up by name, each handing over to the code beside its logic.
#include "platform/module.h"
#include "platform/resource.h"
#include "ui/entry_points.h"
#include "ui/framework/module_handle.h"

LUMA_EXPORT_RESOURCES(lumaui)

// It remembers its own module for every resource load.
LUMA_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) luma::framework::NoteResourceModule(module);
    return TRUE;
}

LUMA_EXPORT DWORD DrvDeviceCapabilities(HANDLE hPrinter, PWSTR pDeviceName, WORD iDevCap,
                                        PVOID pvOutput, PDEVMODEW pDevMode) {
    return luma::ui::DeviceCapabilities(hPrinter, pDeviceName, iDevCap, pvOutput, pDevMode);
}

LUMA_EXPORT BOOL DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut,
                                   LONG* pcbNeeded, DWORD fMode) {
    return luma::ui::ConvertDevMode(pPrinterName, pdmIn, pdmOut, pcbNeeded, fMode);
}

LUMA_EXPORT BOOL DevQueryPrintEx(PDEVQUERYPRINT_INFO pDQPInfo) {
    return luma::ui::QueryPrint(pDQPInfo);
}

LUMA_EXPORT BOOL DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM lParam) {
    return luma::ui::PrinterEvent(pPrinterName, DriverEvent, Flags, lParam);
}

LUMA_EXPORT LONG DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    return luma::ui::DocumentPropertySheets(pPSUIInfo, lParam);
}

LUMA_EXPORT LONG DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
    return luma::ui::DevicePropertySheets(pPSUIInfo, lParam);
}
