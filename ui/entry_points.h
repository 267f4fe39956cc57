// The plug-in's six entry points besides DllMain, each beside its logic;
// exports.cpp gives them the names the spooler and the applications look up.
#pragma once

#include "platform/common_ui.h"
#include "platform/devmode.h"
#include "platform/printer_ui.h"
#include "platform/types.h"

namespace luma::ui {

DWORD DeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability, PVOID output,
                         PDEVMODEW record);
BOOL ConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, LONG* needed, DWORD mode);
BOOL QueryPrint(PDEVQUERYPRINT_INFO info);
BOOL PrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam);
LONG DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);
LONG DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam);

}  // namespace luma::ui
