// The thirteen hooks the plug-in gives the engine, and the table of them.
#pragma once

#include "platform/engine_ddi.h"

namespace luma::render {

DHPDEV DrvEnablePDEV(DEVMODEW* devMode, LPWSTR logAddress, ULONG patternCount, HSURF* patterns,
                     ULONG capsSize, ULONG* caps, ULONG devInfoSize, DEVINFO* devInfo, HDEV hdev,
                     LPWSTR deviceName, HANDLE printer);
void DrvCompletePDEV(DHPDEV pdev, HDEV hdev);
BOOL DrvResetPDEV(DHPDEV oldPdev, DHPDEV newPdev);
void DrvDisablePDEV(DHPDEV pdev);
HSURF DrvEnableSurface(DHPDEV pdev);
void DrvDisableSurface(DHPDEV pdev);

BOOL DrvStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
BOOL DrvStartPage(SURFOBJ* surface);
BOOL DrvStartBanding(SURFOBJ* surface, POINTL* origin);
BOOL DrvNextBand(SURFOBJ* surface, POINTL* origin);
BOOL DrvSendPage(SURFOBJ* surface);
BOOL DrvEndDoc(SURFOBJ* surface, FLONG flags);

BOOL DrvStretchBlt(SURFOBJ* dest, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                   COLORADJUSTMENT* colorAdjustment, POINTL* halftoneOrigin, RECTL* destRect,
                   RECTL* sourceRect, POINTL* maskOrigin, ULONG mode);

inline constexpr ULONG kHookCount = 13;
// The table DrvEnableDriver hands the engine, in its fixed order.
extern const DRVFN kHookTable[kHookCount];

}  // namespace luma::render
