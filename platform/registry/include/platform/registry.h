// The registry: keys and typed values below the local-machine hive.
//
// Key and value names compare without regard to letter case and keep the
// case they were created with. Subkeys enumerate in the order of their names
// (compared without case), values in the order they were first set. Every
// function returns the error code itself (ERROR_SUCCESS, ERROR_FILE_NOT_FOUND,
// ERROR_MORE_DATA ...) and leaves the last-error code alone.
#pragma once

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/types.h"

LUMA_DECLARE_HANDLE(HKEY);
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u)))

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_EXECUTE = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
inline constexpr DWORD REG_OPTION_VOLATILE = 0x0001;  // kept in memory only, never stored

inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// The access asked for is checked: values need KEY_QUERY_VALUE to be read and
// KEY_SET_VALUE to be written or deleted, subkeys KEY_CREATE_SUB_KEY to be
// created and KEY_ENUMERATE_SUB_KEYS to be listed (else ERROR_ACCESS_DENIED).
// A key that was deleted while open answers ERROR_KEY_DELETED.
LUMA_API LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass,
                              DWORD options, REGSAM access, LPSECURITY_ATTRIBUTES security,
                              PHKEY result, LPDWORD disposition);
LUMA_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LUMA_API LONG RegCloseKey(HKEY key);
// With data null, *dataSize receives the size. With too small a buffer:
// ERROR_MORE_DATA, *dataSize = the size needed, *type set, data untouched.
LUMA_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type,
                               LPBYTE data, LPDWORD dataSize);
// The bytes are stored as given (a REG_SZ carries its terminator only if the
// caller counted it). A null or empty name is the key's default value.
LUMA_API LONG RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                             const BYTE* data, DWORD dataSize);
LUMA_API LONG RegDeleteValueW(HKEY key, LPCWSTR valueName);
// Deletes a key without subkeys (a key that has some: ERROR_ACCESS_DENIED).
LUMA_API LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
// nameSize: in, the buffer's size in characters with the terminator; out, the
// name's length without it. ERROR_NO_MORE_ITEMS past the last subkey.
LUMA_API LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                            LPWSTR keyClass, LPDWORD classSize, PFILETIME lastWriteTime);
LUMA_API LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR valueName, LPDWORD valueNameSize,
                            LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD dataSize);
// Lengths in characters without the terminator; data sizes in bytes.
LUMA_API LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved,
                               LPDWORD subKeys, LPDWORD maxSubKeyLength, LPDWORD maxClassLength,
                               LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                               LPDWORD securityDescriptor, PFILETIME lastWriteTime);
