// The graphics engine's handles and geometry records, shared by the engine
// services (platform/engine.h) and the driver interface (platform/engine_ddi.h).
//
// Records that carry pointers or handles are declared naturally for a 64-bit
// build, every field in its documented order; docs/platform-engine.md lists
// where a documented 32-bit size therefore differs.
#pragma once

#include <cstddef>

#include "platform/types.h"

LUMA_DECLARE_HANDLE(HSURF);
LUMA_DECLARE_HANDLE(HBITMAP);
LUMA_DECLARE_HANDLE(HDEV);
LUMA_DECLARE_HANDLE(DHPDEV);
LUMA_DECLARE_HANDLE(DHSURF);
LUMA_DECLARE_HANDLE(HPALETTE);

// A bitmap is a surface: the engine accepts either handle where a surface is meant.
inline HSURF SurfaceOf(HBITMAP bitmap) { return reinterpret_cast<HSURF>(bitmap); }

struct POINTL {
    LONG x;
    LONG y;
};
using PPOINTL = POINTL*;

struct SIZEL {
    LONG cx;
    LONG cy;
};

// Exclusive right and bottom edges.
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using PRECTL = RECTL*;

// Bitmap formats (SURFOBJ::iBitmapFormat, EngCreateBitmap).
inline constexpr ULONG BMF_1BPP = 1;
inline constexpr ULONG BMF_4BPP = 2;
inline constexpr ULONG BMF_8BPP = 3;
inline constexpr ULONG BMF_16BPP = 4;
inline constexpr ULONG BMF_24BPP = 5;
inline constexpr ULONG BMF_32BPP = 6;

// EngCreateBitmap flags; SURFOBJ::fjBitmap carries BMF_TOPDOWN as well.
inline constexpr FLONG BMF_TOPDOWN = 0x0001;
inline constexpr FLONG BMF_NOZEROINIT = 0x0002;
inline constexpr FLONG BMF_DONTCACHE = 0x0004;
inline constexpr FLONG BMF_USERMEM = 0x0008;

// SURFOBJ::iType
inline constexpr USHORT STYPE_BITMAP = 0;
inline constexpr USHORT STYPE_DEVICE = 1;
inline constexpr USHORT STYPE_DEVBITMAP = 3;

// The engine's view of a surface. pvScan0 is the first scan line of the image
// as seen (its top row) and lDelta the signed distance from one row to the row
// below it, so a bottom-up bitmap has pvScan0 at its last row in memory and a
// negative lDelta; pvBits is always the lowest address of the bits.
struct SURFOBJ {
    DHSURF dhsurf;
    HSURF hsurf;
    DHPDEV dhpdev;
    HDEV hdev;
    SIZEL sizlBitmap;
    ULONG cjBits;
    PVOID pvBits;
    PVOID pvScan0;
    LONG lDelta;
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};
static_assert(offsetof(SURFOBJ, sizlBitmap) == 32);
static_assert(offsetof(SURFOBJ, pvBits) == 48);
static_assert(offsetof(SURFOBJ, lDelta) == 64);
static_assert(sizeof(SURFOBJ) == 80);  // 52 in the documented 32-bit layout

// Clip object: the engine's description of where drawing may land.
inline constexpr BYTE DC_TRIVIAL = 0;  // no clipping beyond the surface
inline constexpr BYTE DC_RECT = 1;     // clip to rclBounds
inline constexpr BYTE DC_COMPLEX = 3;  // several rectangles (the stand-in clips to rclBounds)

inline constexpr BYTE FC_RECT = 1;
inline constexpr BYTE TC_RECTANGLES = 0;

struct CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};
static_assert(sizeof(CLIPOBJ) == 24);

// Colour translation between source and destination formats.
inline constexpr FLONG XO_TRIVIAL = 0x01;
inline constexpr FLONG XO_TABLE = 0x02;

struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    ULONG* pulXlate;
};
static_assert(sizeof(XLATEOBJ) == 24);  // 20 in the documented 32-bit layout

struct COLORADJUSTMENT {
    WORD caSize;
    WORD caFlags;
    WORD caIlluminantIndex;
    WORD caRedGamma;
    WORD caGreenGamma;
    WORD caBlueGamma;
    WORD caReferenceBlack;
    WORD caReferenceWhite;
    SHORT caContrast;
    SHORT caBrightness;
    SHORT caColorfulness;
    SHORT caRedGreenTint;
};
static_assert(sizeof(COLORADJUSTMENT) == 24);

// Stretching modes of EngStretchBlt and DrvStretchBlt.
inline constexpr ULONG BLACKONWHITE = 1;
inline constexpr ULONG WHITEONBLACK = 2;
inline constexpr ULONG COLORONCOLOR = 3;
inline constexpr ULONG HALFTONE = 4;

// Palette modes of EngCreatePalette.
inline constexpr ULONG PAL_INDEXED = 0x01;
inline constexpr ULONG PAL_BITFIELDS = 0x02;
inline constexpr ULONG PAL_RGB = 0x04;
inline constexpr ULONG PAL_BGR = 0x08;
