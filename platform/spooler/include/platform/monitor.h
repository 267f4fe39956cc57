// The spooler's port-monitor interface: the table of monitor functions that
// InitializePrintMonitor returns, and the port records of EnumPorts.
//
// Declared naturally for a 64-bit build, every field in its documented order.
// Sizes that therefore differ from the 32-bit platform: MONITOR is 17 pointers
// (136 bytes here, 68 there), PORT_INFO_1W 8 bytes (4), PORT_INFO_2W 32 (20).
#pragma once

#include "platform/types.h"

LUMA_DECLARE_HANDLE(HWND);
using ACCESS_MASK = DWORD;

struct COMMTIMEOUTS {
    DWORD ReadIntervalTimeout;
    DWORD ReadTotalTimeoutMultiplier;
    DWORD ReadTotalTimeoutConstant;
    DWORD WriteTotalTimeoutMultiplier;
    DWORD WriteTotalTimeoutConstant;
};
using LPCOMMTIMEOUTS = COMMTIMEOUTS*;

// clang-format 14 does not settle on one layout for long function-pointer members.
// clang-format off
struct MONITOR {
    BOOL (*pfnEnumPorts)
    (LPWSTR name, DWORD level, LPBYTE ports, DWORD bufferSize, LPDWORD needed, LPDWORD returned);
    BOOL (*pfnOpenPort)(LPWSTR name, PHANDLE port);
    BOOL (*pfnOpenPortEx)(LPWSTR portName, LPWSTR printerName, PHANDLE port, MONITOR* portMonitor);
    BOOL (*pfnStartDocPort)
    (HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
    BOOL (*pfnWritePort)(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
    BOOL (*pfnReadPort)(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
    BOOL (*pfnEndDocPort)(HANDLE port);
    BOOL (*pfnClosePort)(HANDLE port);
    BOOL (*pfnAddPort)(LPWSTR name, HWND window, LPWSTR monitorName);
    BOOL (*pfnAddPortEx)(LPWSTR name, DWORD level, LPBYTE buffer, LPWSTR monitorName);
    BOOL (*pfnConfigurePort)(LPWSTR name, HWND window, LPWSTR portName);
    BOOL (*pfnDeletePort)(LPWSTR name, HWND window, LPWSTR portName);
    BOOL (*pfnGetPrinterDataFromPort)
    (HANDLE port, DWORD controlId, LPWSTR valueName, LPWSTR inBuffer, DWORD inSize,
     LPWSTR outBuffer, DWORD outSize, LPDWORD returned);
    BOOL (*pfnSetPortTimeOuts)(HANDLE port, LPCOMMTIMEOUTS timeouts, DWORD reserved);
    BOOL (*pfnXcvOpenPort)(LPCWSTR object, ACCESS_MASK grantedAccess, PHANDLE xcv);
    DWORD (*pfnXcvDataPort)
    (HANDLE xcv, LPCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
     PDWORD outputNeeded);
    BOOL (*pfnXcvClosePort)(HANDLE xcv);
};
// clang-format on
using LPMONITOR = MONITOR*;

struct MONITOREX {
    DWORD dwMonitorSize;  // sizeof(MONITOR) of this build
    MONITOR Monitor;
};
using LPMONITOREX = MONITOREX*;

// The one export of a monitor library. The registry path is the monitor's
// key below the local-machine hive.
using InitializePrintMonitorProc = LPMONITOREX (*)(LPWSTR registryRoot);

struct PORT_INFO_1W {
    LPWSTR pName;
};

struct PORT_INFO_2W {
    LPWSTR pPortName;
    LPWSTR pMonitorName;
    LPWSTR pDescription;
    DWORD fPortType;
    DWORD Reserved;
};

inline constexpr DWORD PORT_TYPE_WRITE = 0x0001;
inline constexpr DWORD PORT_TYPE_READ = 0x0002;
inline constexpr DWORD PORT_TYPE_REDIRECTED = 0x0004;
inline constexpr DWORD PORT_TYPE_NET_ATTACHED = 0x0008;

struct DOC_INFO_2W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
    DWORD dwMode;
    DWORD JobId;
};
