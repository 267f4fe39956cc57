// CreateFileW with its access rights, sharing modes and dispositions: one
// call for names of every kind. Devices (platform/scsi_device.h) and files
// (platform/file.h) answer it; the files family routes each name.
#pragma once

#include "platform/handle.h"
#include "platform/types.h"

struct OVERLAPPED;
using PLONG = LONG*;
using LPOVERLAPPED = OVERLAPPED*;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD GENERIC_ALL = 0x10000000u;
inline constexpr DWORD FILE_READ_DATA = 0x0001u;
inline constexpr DWORD FILE_WRITE_DATA = 0x0002u;
inline constexpr DWORD DELETE = 0x00010000u;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004u;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

// A device name goes to the device; any other name is a file. CREATE_ALWAYS
// and OPEN_ALWAYS on an existing file succeed with last error
// ERROR_ALREADY_EXISTS, otherwise the last error is ERROR_SUCCESS.
LUMA_API HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD shareMode,
                            LPSECURITY_ATTRIBUTES security, DWORD creation, DWORD flags,
                            HANDLE templateFile);
