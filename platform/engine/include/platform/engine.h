// Graphics-engine services that a graphics plug-in calls: bitmaps and
// surfaces, palettes, the engine's own stretched blit, module release and text
// conversion. The engine's resource lookup (EngFindResource) is in
// platform/resource.h. The host, playing the engine, drives the plug-in with
// the C++ side in platform/services/engine_service.h.
#pragma once

#include "platform/engine_ddi.h"
#include "platform/engine_types.h"

// A bitmap of sizl pixels in iFormat (24 or 32 bits per pixel), rows lWidth
// bytes apart (0: the smallest multiple of 4 that holds a row). Bottom-up
// unless fl has BMF_TOPDOWN. With pvBits the caller's memory is used as it
// is (it must outlive the bitmap); otherwise the engine allocates the bits,
// zero-filled unless fl has BMF_NOZEROINIT. Null plus last error on failure.
LUMA_API HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Ties a surface to a device: its SURFOBJ gets the device's dhpdev and hdev,
// and the engine calls the plug-in for the drawing calls named in flHooks.
LUMA_API BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// The engine renders each page into a banding surface band by band.
LUMA_API BOOL EngMarkBandingSurface(HSURF hsurf);
LUMA_API BOOL EngDeleteSurface(HSURF hsurf);
// The surface object of a surface; every lock is paired with an unlock.
LUMA_API SURFOBJ* EngLockSurface(HSURF hsurf);
LUMA_API void EngUnlockSurface(SURFOBJ* surface);

LUMA_API HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                   FLONG flGreen, FLONG flBlue);
LUMA_API BOOL EngDeletePalette(HPALETTE hpal);

// The engine's stretched blit from a 24- or 32-bit source onto a 24-bit
// destination, clipped to the destination surface and to pco. prclDest may be
// inverted in either direction to mirror the image. COLORONCOLOR picks the
// nearest source pixel for each destination pixel; BLACKONWHITE keeps the
// darkest, WHITEONBLACK the lightest and HALFTONE the mean of the source
// pixels a destination pixel covers. The mask, the colour adjustment and the
// halftone origin are not used; a colour translation other than trivial is
// refused.
LUMA_API BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                            XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg,
                            RECTL* prclDest, RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);

// Releases a module the plug-in loaded (LoadLibraryW or LoadLibraryExW).
LUMA_API void EngFreeModule(HANDLE h);

// Converts UTF-16 text of BytesInUnicodeString bytes into the system's
// multi-byte code page (Windows-1252 on this platform; a character it does
// not hold becomes '?'), at most MaxBytesInMultiByteString bytes; the
// number of bytes written goes to *BytesInMultiByteString when it is given.
LUMA_API void EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                                     PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                     ULONG BytesInUnicodeString);
