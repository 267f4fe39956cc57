// The printer-driver interface between the graphics engine and a graphics
// plug-in: the enable records, the capability records the plug-in fills, the
// function indexes of its hook table and the hooks' signatures.
#pragma once

#include <cstddef>

#include "platform/devmode.h"
#include "platform/engine_types.h"

using PFN = LONG_PTR (*)();

// Belongs in DRVENABLEDATA::iDriverVersion. GDI_DRIVER_VERSION below is a separate number for a
// separate record, and the two are not interchangeable.
inline constexpr ULONG DDI_DRIVER_VERSION_NT5 = 0x00020000;
inline constexpr ULONG GDI_DRIVER_VERSION = 0x0500;  // GDIINFO::ulVersion
inline constexpr DWORD DRVQUERY_USERMODE = 1;

// One row of the hook table. PFN is only a common type for storage: the function must be cast back
// to the signature that belongs to iFunc before it is called, since a mismatch is not caught by
// the compiler.
struct DRVFN {
    ULONG iFunc;
    PFN pfn;
};
// Four bytes of index, four of padding, then an 8-byte pointer.
static_assert(sizeof(DRVFN) == 16);  // 8 in the documented 32-bit layout

// Filled by the plug-in in DrvEnableDriver. c is the number of rows at pdrvfn, and the record only
// points at the table, so the rows must outlive the call.
struct DRVENABLEDATA {
    ULONG iDriverVersion;
    ULONG c;
    DRVFN* pdrvfn;
};
static_assert(offsetof(DRVENABLEDATA, pdrvfn) == 8);
static_assert(sizeof(DRVENABLEDATA) == 16);  // 12 in the documented 32-bit layout

// Function indexes of the hook table.
inline constexpr ULONG INDEX_DrvEnablePDEV = 0;
// The numbers are fixed by the interface and have gaps (4 is followed by 7, 35 by 57). A row is
// therefore identified by its iFunc, not by its position in the table.
inline constexpr ULONG INDEX_DrvCompletePDEV = 1;
inline constexpr ULONG INDEX_DrvDisablePDEV = 2;
inline constexpr ULONG INDEX_DrvEnableSurface = 3;
inline constexpr ULONG INDEX_DrvDisableSurface = 4;
inline constexpr ULONG INDEX_DrvResetPDEV = 7;
inline constexpr ULONG INDEX_DrvStretchBlt = 20;
inline constexpr ULONG INDEX_DrvSendPage = 32;
inline constexpr ULONG INDEX_DrvStartPage = 33;
inline constexpr ULONG INDEX_DrvEndDoc = 34;
inline constexpr ULONG INDEX_DrvStartDoc = 35;
inline constexpr ULONG INDEX_DrvStartBanding = 57;
inline constexpr ULONG INDEX_DrvNextBand = 58;

// Drawing calls a surface can hook (EngAssociateSurface).
inline constexpr FLONG HOOK_BITBLT = 0x00000001;
// Each hook is one bit, so they combine with OR: HOOK_STRETCHBLT with HOOK_COPYBITS gives 0x0402.
// These bits are unrelated to the table indexes; stretched blits are index 20 there but bit 0x0002
// here.
inline constexpr FLONG HOOK_STRETCHBLT = 0x00000002;
inline constexpr FLONG HOOK_TEXTOUT = 0x00000008;
inline constexpr FLONG HOOK_COPYBITS = 0x00000400;

// This value and the three below go into GDIINFO: ulTechnology, ulPrimaryOrder, ulHTPatternSize
// and ulHTOutputFormat, in that order.
inline constexpr ULONG DT_RASPRINTER = 2;
inline constexpr ULONG PRIMARY_ORDER_CBA = 4;
inline constexpr ULONG HT_PATSIZE_SUPERCELL_M = 17;
inline constexpr ULONG HT_FORMAT_24BPP = 6;

inline constexpr BYTE DEFAULT_CHARSET = 1;
// The pitch sits in the low two bits of LOGFONTW::lfPitchAndFamily; the font family shares the
// byte in its high four bits.
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;

using LDECI4 = LONG;

struct CIECHROMA {
    LDECI4 x;
    LDECI4 y;
    LDECI4 Y;
};

// Seven chromaticities of 12 bytes make 84, and the nine single values add 36, which gives the 120
// asserted below. It is embedded in GDIINFO, so a change here shifts every field after ciDevice.
struct COLORINFO {
    CIECHROMA Red;
    CIECHROMA Green;
    CIECHROMA Blue;
    CIECHROMA Cyan;
    CIECHROMA Magenta;
    CIECHROMA Yellow;
    CIECHROMA AlignmentWhite;
    LDECI4 RedGamma;
    LDECI4 GreenGamma;
    LDECI4 BlueGamma;
    LDECI4 MagentaInCyanDye;
    LDECI4 YellowInCyanDye;
    LDECI4 CyanInMagentaDye;
    LDECI4 YellowInMagentaDye;
    LDECI4 CyanInYellowDye;
    LDECI4 MagentaInYellowDye;
};
static_assert(sizeof(COLORINFO) == 120);

// Device capabilities that the plug-in fills in during DrvEnablePDEV. The engine and the plug-in
// share this layout as raw memory, so the order and width of the fields must stay as they are; the
// asserts below pin offsets along the record to catch a shift.
struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    ULONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    ULONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    COLORINFO ciDevice;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulBltAlignment;
    ULONG ulPanningHorzRes;
    ULONG ulPanningVertRes;
    ULONG xPanningAlignment;
    ULONG yPanningAlignment;
    ULONG cxHTPat;
    ULONG cyHTPat;
    // First fields whose width depends on the build. Offset 280 is already a multiple of 8, so no
    // padding precedes them.
    LPBYTE pHTPatA;
    LPBYTE pHTPatB;
    LPBYTE pHTPatC;
    ULONG flShadeBlend;
    ULONG ulPhysicalPixelCharacteristics;
    ULONG ulPhysicalPixelGamma;
};
static_assert(offsetof(GDIINFO, ptlPhysOffset) == 88);
static_assert(offsetof(GDIINFO, ciDevice) == 108);
static_assert(offsetof(GDIINFO, ulPrimaryOrder) == 232);
static_assert(offsetof(GDIINFO, cyHTPat) == 276);
static_assert(offsetof(GDIINFO, pHTPatA) == 280);
static_assert(offsetof(GDIINFO, flShadeBlend) == 304);
// The three pointers grow by 4 bytes each, and 4 bytes of tail padding round 316 up to 320: 304 +
// 12 + 4.
static_assert(sizeof(GDIINFO) == 320);  // 304 in the documented 32-bit layout

struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Holds 32 UTF-16 units including the terminating null, so a face name has at most 31.
    WCHAR lfFaceName[32];
};
static_assert(sizeof(LOGFONTW) == 92);

// Also filled in DrvEnablePDEV, next to GDIINFO. Three 92-byte fonts after the first flags put
// cFonts at 4 + 276 = 280.
struct DEVINFO {
    FLONG flGraphicsCaps;
    LOGFONTW lfDefaultFont;
    LOGFONTW lfAnsiVarFont;
    LOGFONTW lfAnsiFixFont;
    ULONG cFonts;
    ULONG iDitherFormat;
    USHORT cxDither;
    USHORT cyDither;
    // The plug-in's palette handle. The dither sizes end at 292, so 4 bytes of padding align it to
    // 296.
    HPALETTE hpalDefault;
    FLONG flGraphicsCaps2;
};
static_assert(offsetof(DEVINFO, cFonts) == 280);
static_assert(offsetof(DEVINFO, cxDither) == 288);
static_assert(offsetof(DEVINFO, hpalDefault) == 296);  // 292 in the documented 32-bit layout
static_assert(sizeof(DEVINFO) == 312);                 // 300 in the documented 32-bit layout

// The exports of a graphics plug-in, as the engine looks them up by name.
using DrvQueryDriverInfoProc = BOOL (*)(DWORD mode, PVOID buffer, DWORD bufferSize, PDWORD needed);
using DrvEnableDriverProc = BOOL (*)(ULONG engineVersion, ULONG size, DRVENABLEDATA* data);
using DrvDisableDriverProc = void (*)();

// The hooks, as the engine calls them through the table.
using DrvEnablePDEVProc = DHPDEV (*)(DEVMODEW* devMode, LPWSTR logAddress, ULONG patternCount,
                                     HSURF* patterns, ULONG capsSize, ULONG* caps,
                                     ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                                     LPWSTR deviceName, HANDLE printer);
using DrvCompletePDEVProc = void (*)(DHPDEV pdev, HDEV hdev);
using DrvResetPDEVProc = BOOL (*)(DHPDEV oldPdev, DHPDEV newPdev);
using DrvDisablePDEVProc = void (*)(DHPDEV pdev);
using DrvEnableSurfaceProc = HSURF (*)(DHPDEV pdev);
using DrvDisableSurfaceProc = void (*)(DHPDEV pdev);
using DrvStartDocProc = BOOL (*)(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
using DrvEndDocProc = BOOL (*)(SURFOBJ* surface, FLONG flags);
using DrvStartPageProc = BOOL (*)(SURFOBJ* surface);
using DrvSendPageProc = BOOL (*)(SURFOBJ* surface);
using DrvStartBandingProc = BOOL (*)(SURFOBJ* surface, POINTL* origin);
using DrvNextBandProc = BOOL (*)(SURFOBJ* surface, POINTL* origin);
using DrvStretchBltProc = BOOL (*)(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip,
                                   XLATEOBJ* xlate, COLORADJUSTMENT* colorAdjustment,
                                   POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect,
                                   POINTL* maskOrigin, ULONG mode);

// A bit in the flags of DrvEndDoc: set when the job is being cancelled, clear when it ended
// normally.
inline constexpr FLONG ED_ABORTDOC = 0x0001;
