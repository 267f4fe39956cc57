// The monitor functions the spooler reaches through the MONITOREX table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/monitor.h"

namespace luma::portmon {

BOOL EnumPorts(LPWSTR serverName, DWORD level, LPBYTE buffer, DWORD bufferSize, LPDWORD needed,
               LPDWORD returned);
BOOL OpenPort(LPWSTR portName, PHANDLE port);
BOOL ClosePort(HANDLE port);
BOOL ReadPort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD read);
BOOL AddPort(LPWSTR serverName, HWND window, LPWSTR monitorName);
BOOL AddPortEx(LPWSTR serverName, DWORD level, LPBYTE buffer, LPWSTR monitorName);
BOOL ConfigurePort(LPWSTR serverName, HWND window, LPWSTR portName);
BOOL DeletePort(LPWSTR serverName, HWND window, LPWSTR portName);
BOOL StartDocPort(HANDLE port, LPWSTR printerName, DWORD jobId, DWORD level, LPBYTE docInfo);
BOOL WritePort(HANDLE port, LPBYTE buffer, DWORD size, LPDWORD written);
BOOL EndDocPort(HANDLE port);

// Removes every port subkey and the monitor key after asking (DeletePort with Ctrl).
BOOL RemoveMonitor(HWND window);

LPMONITOREX InitializeMonitor(LPWSTR registryRoot);

// Bytes EnumPorts needs for these port names, with records of recordBytes
// each: the names, and per port (level 2) the monitor name and description
// with their terminators, or (level 1) nothing more.
DWORD EnumPortsNeeded(const std::vector<std::u16string>& ports, DWORD level,
                      std::size_t monitorNameLength, std::size_t descriptionLength,
                      std::size_t recordBytes);

}  // namespace luma::portmon
