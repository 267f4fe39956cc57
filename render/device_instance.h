// The plug-in's state for one device context: what the engine knows as the
// device handle (DHPDEV), from DrvEnablePDEV to DrvDisablePDEV.
#pragma once

#include <cstddef>

#include "color/color_adjust.h"
#include "color/tone_curve.h"
#include "platform/engine_types.h"
#include "platform/types.h"
#include "render/band_color_tables.h"

namespace luma::render {

inline constexpr DWORD kInstanceSignature = 0x44455633;
inline constexpr std::size_t kModelNameBytes = 32;

// Bits of DeviceInstance::flags.
inline constexpr DWORD kDocumentOpen = 0x1;
inline constexpr DWORD kPagePending = 0x2;

struct DeviceInstance {
    DWORD signature;

    // Page geometry as the engine sees it.
    LONG horzSizeMm, vertSizeMm;
    LONG horzRes, vertRes;  // the page in dots
    LONG logPixelsX, logPixelsY;
    LONG aspectX, aspectY, aspectXY;
    LONG xStyleStep, yStyleStep, denStyleStep;
    LONG physOffsetX, physOffsetY;
    LONG physWidth, physHeight;

    LONG quarterTurn;  // 1: the page goes to the printer turned by a quarter turn
    LONG copies;

    // Copies of the settings that the job stream carries.
    SHORT headWidthDots, feedLengthDots, resolutionCode, modelNumber, marginCut, sharpness,
        sharpnessCoefficient, sharpnessOffset, density, printingMode, commandSet, printMethod,
        methodOption, halfTurn, presetCutCount;

    luma::color::ToneCurveSet toneCurves;
    luma::color::ColorAdjust colorAdjust;

    SHORT customCutLimit, cutCount, cutPosition1, cutPosition2, cutPosition3, continuousPrint;

    LONG halfTurnActive;  // 1: a landscape page goes out turned by a half turn
    char modelName[kModelNameBytes];
    DWORD flags;  // kDocumentOpen, kPagePending

    HANDLE resourceModule;  // the plug-in's own file, open for the instance's life
    HANDLE printer;         // every job-stream write goes here
    HDEV engineDevice;
    HSURF surface;
    HPALETTE palette;

    LONG streamOk;  // the write latch: 1 while every write has succeeded
    LONG bandX, bandY, bandWidth, bandHeight;

    // The colour tables every band passes through, built once from the
    // instance's settings (they depend on nothing else).
    BandColorTables colorTables;

    DWORD endSignature;
};

// The instance behind a handle, or null when the handle is null or either
// signature is damaged. ValidInstance also sets ERROR_INVALID_PARAMETER.
DeviceInstance* InstanceOf(DHPDEV handle);
DeviceInstance* ValidInstance(DHPDEV handle);
inline DHPDEV HandleOf(DeviceInstance* instance) { return reinterpret_cast<DHPDEV>(instance); }

}  // namespace luma::render
