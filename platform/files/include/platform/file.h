// Files as the system exposes them: CreateFileW opens a real file (or, for a
// device name, the device, platform/scsi_device.h), ReadFile and WriteFile
// move bytes at the handle's file pointer, CloseHandle closes it. Sharing
// modes hold between the handles of this process. Names may use backslashes
// or slashes as separators (see platform.md, "Files").
#pragma once

#include "platform/create_file.h"
#include "platform/handle.h"
#include "platform/types.h"

inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;

// Reads up to `toRead` bytes; TRUE with *read 0 at the end of the file.
LUMA_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                       LPOVERLAPPED overlapped);
// Writes all bytes or fails; *written tells how many reached the file.
LUMA_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written,
                        LPOVERLAPPED overlapped);
// Moves the file pointer; returns its low 32 bits (and the high ones through
// `distanceHigh` when given), INVALID_SET_FILE_POINTER with a last error on failure.
LUMA_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
// The file ends at the file pointer (longer or shorter than before).
LUMA_API BOOL SetEndOfFile(HANDLE file);
LUMA_API DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
LUMA_API BOOL DeleteFileW(LPCWSTR fileName);

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001u;
// Renames a file in one step; with MOVEFILE_REPLACE_EXISTING an existing
// target is replaced (unless a handle keeps it from being deleted), else the
// move fails with ERROR_ALREADY_EXISTS. Files only, within one file system.
LUMA_API BOOL MoveFileExW(LPCWSTR existingName, LPCWSTR newName, DWORD flags);
