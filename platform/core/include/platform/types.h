// Basic types and conventions of the platform stand-in.
//
// The plug-ins are written against the platform's operation names and
// conventions (FALSE, null or 0 on failure plus a last-error code). These
// declarations are the project's own; text is UTF-16 (WCHAR is char16_t).
#pragma once

#include <cstddef>
#include <cstdint>

#define LUMA_API extern "C" __attribute__((visibility("default")))
#define LUMA_EXPORT extern "C" __attribute__((visibility("default")))
#define WINAPI
#define APIENTRY

using BOOL = int;
using BYTE = std::uint8_t;
using BOOLEAN = std::uint8_t;
using CHAR = char;
using UCHAR = unsigned char;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using INT = int;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using FLONG = std::uint32_t;
using LANGID = std::uint16_t;
using WCHAR = char16_t;
using SIZE_T = std::size_t;
using ULONG_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LPARAM = std::intptr_t;
using WPARAM = std::uintptr_t;
using LRESULT = std::intptr_t;

using PVOID = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBYTE = BYTE*;
using PBYTE = BYTE*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using PULONG = ULONG*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using PWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using PCWSTR = const WCHAR*;
using PWCHAR = WCHAR*;

using HANDLE = void*;
using PHANDLE = HANDLE*;

// Distinct handle types, so that a module cannot be passed where a printer is meant.
#define LUMA_DECLARE_HANDLE(name) \
    struct name##__;              \
    using name = name##__*
LUMA_DECLARE_HANDLE(HINSTANCE);
using HMODULE = HINSTANCE;
LUMA_DECLARE_HANDLE(HRSRC);
using HGLOBAL = HANDLE;
// Windows and the device contexts they paint on.
LUMA_DECLARE_HANDLE(HWND);
LUMA_DECLARE_HANDLE(HDC);
LUMA_DECLARE_HANDLE(HMENU);
LUMA_DECLARE_HANDLE(HICON);
LUMA_DECLARE_HANDLE(HBRUSH);
LUMA_DECLARE_HANDLE(HFONT);

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)))
#define INFINITE 0xFFFFFFFFu

// Integer resource names travel in pointer arguments, as the platform does it.
#define MAKEINTRESOURCEW(i) \
    (reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)

// Accept integers and integer resource names alike, hence the C-style casts.
#define LOWORD(l) ((WORD)(((ULONG_PTR)(l)) & 0xFFFF))
#define HIWORD(l) ((WORD)((((ULONG_PTR)(l)) >> 16) & 0xFFFF))
#define MAKELONG(a, b)                                              \
    (static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) | \
                       ((static_cast<DWORD>(static_cast<WORD>(b))) << 16)))

// Geometry in device pixels; rectangles exclude their right and bottom edges.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPPOINT = POINT*;
using LPSIZE = SIZE*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;
static_assert(sizeof(POINT) == 8);
static_assert(sizeof(SIZE) == 8);
static_assert(sizeof(RECT) == 16);
