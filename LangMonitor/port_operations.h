// The language monitor's entries in the spooler's MONITOR table.
#pragma once

#include "platform/monitor.h"
#include "platform/types.h"

namespace luma::langmon {

BOOL OpenPortEx(LPWSTR portName, LPWSTR printerName, PHANDLE handle, LPMONITOR lower);
BOOL StartDocPort(HANDLE handle, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL ReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL EndDocPort(HANDLE handle);
BOOL ClosePort(HANDLE handle);
BOOL GetPrinterDataFromPort(HANDLE handle, DWORD controlId, LPWSTR valueName, LPWSTR inBuffer,
                            DWORD inSize, LPWSTR outBuffer, DWORD outSize, LPDWORD returned);

// Reads or writes back the registry values below `monitorKey` and returns the
// monitor table; null (with the error) when the key is missing or a registry
// call fails.
LPMONITOREX InitializeLanguageMonitor(LPWSTR monitorKey);

}  // namespace luma::langmon
