// Global memory: every block is zero-filled when GMEM_ZEROINIT is asked, and
// fixed blocks are their own handles, as the plug-ins expect.
#pragma once

#include "platform/types.h"

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

LUMA_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LUMA_API HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
LUMA_API HGLOBAL GlobalFree(HGLOBAL mem);  // null on success, as the platform does it
LUMA_API LPVOID GlobalLock(HGLOBAL mem);
LUMA_API BOOL GlobalUnlock(HGLOBAL mem);
LUMA_API SIZE_T GlobalSize(HGLOBAL mem);
