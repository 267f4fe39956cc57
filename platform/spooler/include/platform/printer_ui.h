// The printer-interface plug-in interface: what the spooler, the common
// property-sheet UI and applications pass to a printer driver's user-interface
// library, and the constants of its entry points.
//
// Structures that carry pointers or handles are declared naturally for a
// 64-bit build, every field in its documented order, so their sizes differ
// from the 32-bit platform's: PROPSHEETUI_INFO 48 bytes (28 there),
// DOCUMENTPROPERTYHEADER 48 (28), DEVQUERYPRINT_INFO 40 (24), SETRESULT_INFO
// 24 (12), DEVICEPROPERTYHEADER 24 (12). Callers set cbSize to the size of
// this build.
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

// DrvDeviceCapabilities: the capability numbers (the low 16 bits of iDevCap).
inline constexpr WORD DC_FIELDS = 1;
inline constexpr WORD DC_PAPERS = 2;
inline constexpr WORD DC_PAPERSIZE = 3;
inline constexpr WORD DC_MINEXTENT = 4;
inline constexpr WORD DC_MAXEXTENT = 5;
inline constexpr WORD DC_BINS = 6;
inline constexpr WORD DC_DUPLEX = 7;
inline constexpr WORD DC_SIZE = 8;
inline constexpr WORD DC_EXTRA = 9;
inline constexpr WORD DC_VERSION = 10;
inline constexpr WORD DC_DRIVER = 11;
inline constexpr WORD DC_BINNAMES = 12;
inline constexpr WORD DC_ENUMRESOLUTIONS = 13;
inline constexpr WORD DC_FILEDEPENDENCIES = 14;
inline constexpr WORD DC_TRUETYPE = 15;
inline constexpr WORD DC_PAPERNAMES = 16;
inline constexpr WORD DC_ORIENTATION = 17;
inline constexpr WORD DC_COPIES = 18;
inline constexpr WORD DC_BINADJUST = 19;
inline constexpr WORD DC_EMF_COMPLIANT = 20;
inline constexpr WORD DC_DATATYPE_PRODUCED = 21;
inline constexpr WORD DC_COLLATE = 22;
inline constexpr WORD DC_MANUFACTURER = 23;
inline constexpr WORD DC_MODEL = 24;
inline constexpr WORD DC_PERSONALITY = 25;
inline constexpr WORD DC_PRINTRATE = 26;
inline constexpr WORD DC_PRINTRATEUNIT = 27;
inline constexpr WORD DC_PRINTERMEM = 28;
inline constexpr WORD DC_MEDIAREADY = 29;
inline constexpr WORD DC_STAPLE = 30;
inline constexpr WORD DC_PRINTRATEPPM = 31;
inline constexpr WORD DC_COLORDEVICE = 32;
inline constexpr WORD DC_NUP = 33;
inline constexpr WORD DC_MEDIATYPENAMES = 34;
inline constexpr WORD DC_MEDIATYPES = 35;

inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
inline constexpr DWORD DCTT_BITMAP = 0x00000001;

// Slot widths of the text answers, in characters.
inline constexpr int CCHBINNAME = 24;
inline constexpr int CCHPAPERNAME = 64;

// DrvDocumentPropertySheets: fMode bits.
inline constexpr DWORD DM_UPDATE = 1;
inline constexpr DWORD DM_COPY = 2;
inline constexpr DWORD DM_PROMPT = 4;
inline constexpr DWORD DM_MODIFY = 8;
inline constexpr DWORD DM_NOPERMISSION = 32;
inline constexpr DWORD DM_IN_BUFFER = DM_MODIFY;
inline constexpr DWORD DM_OUT_BUFFER = DM_COPY;

// DrvConvertDevMode: fMode values.
inline constexpr DWORD CDM_CONVERT = 0x01;
inline constexpr DWORD CDM_CONVERT351 = 0x02;
inline constexpr DWORD CDM_DRIVER_DEFAULT = 0x04;

// DrvPrinterEvent: events.
inline constexpr INT PRINTER_EVENT_CONFIGURATION_CHANGE = 0;
inline constexpr INT PRINTER_EVENT_ADD_CONNECTION = 1;
inline constexpr INT PRINTER_EVENT_DELETE_CONNECTION = 2;
inline constexpr INT PRINTER_EVENT_INITIALIZE = 3;
inline constexpr INT PRINTER_EVENT_DELETE = 4;
inline constexpr INT PRINTER_EVENT_CACHE_REFRESH = 5;
inline constexpr INT PRINTER_EVENT_CACHE_DELETE = 6;
inline constexpr INT PRINTER_EVENT_ATTRIBUTES_CHANGED = 7;

// The common property-sheet UI.
inline constexpr WORD PROPSHEETUI_REASON_INIT = 0;
inline constexpr WORD PROPSHEETUI_REASON_GET_INFO_HEADER = 1;
inline constexpr WORD PROPSHEETUI_REASON_DESTROY = 2;
inline constexpr WORD PROPSHEETUI_REASON_SET_RESULT = 3;

inline constexpr UINT CPSFUNC_ADD_HPROPSHEETPAGE = 0;
inline constexpr UINT CPSFUNC_SET_RESULT = 9;
inline constexpr LONG CPSUI_OK = 1;
inline constexpr LONG CPSUI_CANCEL = 0;

using PFNCOMPROPSHEET = LONG_PTR (*)(HANDLE hComPropSheet, UINT function, LPARAM lParam1,
                                     LPARAM lParam2);

struct PROPSHEETUI_INFO {
    WORD cbSize;
    WORD Version;
    WORD Flags;
    WORD Reason;
    HANDLE hComPropSheet;
    PFNCOMPROPSHEET pfnComPropSheet;
    LPARAM lParamInit;
    ULONG_PTR UserData;
    ULONG_PTR Result;
};
using PPROPSHEETUI_INFO = PROPSHEETUI_INFO*;

struct SETRESULT_INFO {
    WORD cbSize;
    WORD wReserved;
    HANDLE hSetResult;
    LRESULT Result;
};

struct DOCUMENTPROPERTYHEADER {
    WORD cbSize;
    WORD Reserved;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
    PDEVMODEW pdmIn;
    PDEVMODEW pdmOut;
    DWORD cbOut;
    DWORD fMode;
};

struct DEVICEPROPERTYHEADER {
    WORD cbSize;
    WORD Flags;
    HANDLE hPrinter;
    LPWSTR pszPrinterName;
};

// DevQueryPrintEx: the job's printer and record, and room for a message.
struct DEVQUERYPRINT_INFO {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;
    DWORD cchErrorStr;
    DWORD cchNeeded;
};
using PDEVQUERYPRINT_INFO = DEVQUERYPRINT_INFO*;

static_assert(sizeof(PROPSHEETUI_INFO) == 48);
static_assert(sizeof(DOCUMENTPROPERTYHEADER) == 48);
static_assert(sizeof(DEVQUERYPRINT_INFO) == 40);
static_assert(sizeof(SETRESULT_INFO) == 24);
static_assert(sizeof(DEVICEPROPERTYHEADER) == 24);

// The entry points as the spooler and applications find them by name.
using DrvDocumentPropertySheetsProc = LONG (*)(PPROPSHEETUI_INFO info, LPARAM lParam);
using DrvDevicePropertySheetsProc = LONG (*)(PPROPSHEETUI_INFO info, LPARAM lParam);
using DrvDeviceCapabilitiesProc = DWORD (*)(HANDLE hPrinter, PWSTR deviceName, WORD capability,
                                            PVOID output, PDEVMODEW devMode);
using DrvConvertDevModeProc = BOOL (*)(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out,
                                       LONG* needed, DWORD mode);
using DevQueryPrintExProc = BOOL (*)(PDEVQUERYPRINT_INFO info);
using DrvPrinterEventProc = BOOL (*)(LPWSTR printerName, INT driverEvent, DWORD flags,
                                     LPARAM lParam);
