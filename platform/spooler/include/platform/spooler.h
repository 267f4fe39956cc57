// The spooler: printers (name, driver, port, stored default settings), jobs
// (spool data, job-control events) and ports (status reports).
//
// Platform structures that carry pointers are declared naturally for a 64-bit
// build, every field in its documented order (see docs/platform.md).
#pragma once

#include "platform/devmode.h"
#include "platform/types.h"

struct PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    DWORD DesiredAccess;
};

struct PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};

struct PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PVOID pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};

inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_RESTART = 4;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;
inline constexpr DWORD JOB_CONTROL_SENT_TO_PRINTER = 6;
inline constexpr DWORD JOB_CONTROL_LAST_PAGE_EJECTED = 7;

struct PORT_INFO_3W {
    DWORD dwStatus;
    LPWSTR pszStatus;
    DWORD dwSeverity;
};

inline constexpr DWORD PORT_STATUS_TYPE_ERROR = 1;
inline constexpr DWORD PORT_STATUS_TYPE_WARNING = 2;
inline constexpr DWORD PORT_STATUS_TYPE_INFO = 3;

inline constexpr DWORD PORT_STATUS_OFFLINE = 1;
inline constexpr DWORD PORT_STATUS_PAPER_JAM = 2;
inline constexpr DWORD PORT_STATUS_PAPER_OUT = 3;
inline constexpr DWORD PORT_STATUS_OUTPUT_BIN_FULL = 4;
inline constexpr DWORD PORT_STATUS_PAPER_PROBLEM = 5;
inline constexpr DWORD PORT_STATUS_NO_TONER = 6;
inline constexpr DWORD PORT_STATUS_DOOR_OPEN = 7;
inline constexpr DWORD PORT_STATUS_USER_INTERVENTION = 8;
inline constexpr DWORD PORT_STATUS_OUT_OF_MEMORY = 9;
inline constexpr DWORD PORT_STATUS_TONER_LOW = 10;
inline constexpr DWORD PORT_STATUS_WARMING_UP = 11;
inline constexpr DWORD PORT_STATUS_POWER_SAVE = 12;

LUMA_API BOOL OpenPrinterW(LPWSTR printerName, PHANDLE printer, PRINTER_DEFAULTSW* defaults);
LUMA_API BOOL ClosePrinter(HANDLE printer);
// Levels 1 and 2. With too small a buffer: ERROR_INSUFFICIENT_BUFFER and *needed.
LUMA_API BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2: stores pDevMode as the printer's default settings (other fields are kept).
LUMA_API BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);
LUMA_API DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
LUMA_API BOOL EndDocPrinter(HANDLE printer);
LUMA_API BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);
LUMA_API BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE job, DWORD command);
LUMA_API BOOL SetPortW(LPWSTR serverName, LPWSTR portName, DWORD level, LPBYTE portInfo);
