// Module resources: each library carries its compiled resource table; these
// operations find resources by type and id, in the language the platform
// picked (Japanese or English), falling back to the other.
#pragma once

#include "platform/types.h"

#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_VERSION MAKEINTRESOURCEW(16)

inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

LUMA_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
LUMA_API HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
LUMA_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LUMA_API LPVOID LockResource(HGLOBAL data);
LUMA_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// Copies string `id` into buffer (at most max − 1 units, terminated) and
// returns its length; with max 0, stores a read-only pointer to the text in
// *buffer and returns its length. 0 when there is no such string.
LUMA_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int max);
// The graphics engine's resource lookup: type and id as integers.
LUMA_API PVOID EngFindResource(HANDLE module, int name, int type, PULONG size);

// Opens a library's file for its resources only: nothing of it runs. Free it
// with FreeLibrary.
LUMA_API HMODULE LoadLibraryExW(LPCWSTR fileName, HANDLE reserved, DWORD flags);

// For tests and tools: a module over a resource table already in memory (a
// library's table linked into the program). The table must outlive it.
LUMA_API HMODULE LumaOpenResourceBlob(const unsigned char* table, LPCWSTR fileName);

// Every library that carries resources says LUMA_EXPORT_RESOURCES(name) once,
// so the platform finds its table when it is loaded.
#define LUMA_DECLARE_RESOURCES(name) extern "C" const unsigned char luma_resources_##name[]
#define LUMA_EXPORT_RESOURCES(name)                                                              \
    LUMA_DECLARE_RESOURCES(name);                                                                \
    extern "C" __attribute__((visibility("default"))) const unsigned char* LumaResourceTable() { \
        return luma_resources_##name;                                                            \
    }
