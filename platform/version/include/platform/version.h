// Version information of a library file, read from the file without running
// it. The file name may be the one the driver builds from GetModuleFileNameW
// (backslashes, "NAME.DLL"): see platform.md, "Version information".
#pragma once

#include "platform/types.h"

using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// Size of the file's version information; 0 and a last error when the file
// is missing (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND) or carries none
// (ERROR_RESOURCE_TYPE_NOT_FOUND). `handle` is set to 0.
LUMA_API DWORD GetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle);
// Copies the version information; a buffer smaller than the size fails with
// ERROR_INSUFFICIENT_BUFFER (nothing half-copied is left to be walked).
LUMA_API BOOL GetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data);
// "\\" gives the VS_FIXEDFILEINFO, "\\VarFileInfo\\Translation" the array of
// (language, code page) words, "\\StringFileInfo\\040904B0\\FileVersion" and
// the like the text (length in characters with the terminator). Keys compare
// without regard to case. FALSE when the value is not there.
LUMA_API BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length);
