// Modules: LoadLibraryW opens a shared library and runs its DllMain, exactly
// as the spooler loads a plug-in.
#pragma once

#include "platform/types.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD DLL_THREAD_ATTACH = 2;
inline constexpr DWORD DLL_THREAD_DETACH = 3;

using DllMainProc = BOOL (*)(HINSTANCE module, DWORD reason, LPVOID reserved);
using FARPROC = void (*)();

// Opens the library (reference-counted: the same file gives the same handle)
// and calls its exported DllMain with DLL_PROCESS_ATTACH on the first open.
LUMA_API HMODULE LoadLibraryW(LPCWSTR fileName);
// Drops one reference; the last one calls DllMain with DLL_PROCESS_DETACH.
LUMA_API BOOL FreeLibrary(HMODULE module);
LUMA_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
// Null module: the running program. Returns the number of units copied.
LUMA_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
