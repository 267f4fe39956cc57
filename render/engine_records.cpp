/*
 * Translates an instance into the GDIINFO and DEVINFO records. Geometry and palette must already
 * be set in the instance, because both functions just read it. The records start zeroed, so a
 * field not assigned here reaches the engine as zero.
 */
#include "render/engine_records.h"

namespace luma::render {

GDIINFO MakeGdiInfo(const DeviceInstance& d) {
    GDIINFO g{};
    g.ulVersion = GDI_DRIVER_VERSION;
    g.ulTechnology = DT_RASPRINTER;
    g.ulHorzSize = static_cast<ULONG>(d.horzSizeMm);
    g.ulVertSize = static_cast<ULONG>(d.vertSizeMm);
    g.ulHorzRes = static_cast<ULONG>(d.horzRes);
    g.ulVertRes = static_cast<ULONG>(d.vertRes);
    g.cBitsPixel = 24;
    g.cPlanes = 1;
    // 24 bits in one plane give 2^24 = 16,777,216 colours; the three values must change together.
    g.ulNumColors = 0x1000000;
    g.ulLogPixelsX = static_cast<ULONG>(d.logPixelsX);
    g.ulLogPixelsY = static_cast<ULONG>(d.logPixelsY);
    g.ulAspectX = static_cast<ULONG>(d.aspectX);
    g.ulAspectY = static_cast<ULONG>(d.aspectY);
    g.ulAspectXY = static_cast<ULONG>(d.aspectXY);
    g.xStyleStep = 1;
    g.yStyleStep = 1;
    g.denStyleStep = d.denStyleStep;
    g.ptlPhysOffset = POINTL{d.physOffsetX, d.physOffsetY};
    g.szlPhysSize = SIZEL{d.physWidth, d.physHeight};
    // The dyes of the printer as the engine's halftoning describes them.
    g.ciDevice.Red = {6380, 3350, 0};
    g.ciDevice.Green = {2345, 6075, 0};
    g.ciDevice.Blue = {1410, 932, 0};
    g.ciDevice.Cyan = {2000, 2450, 0};
    g.ciDevice.Magenta = {5210, 2100, 0};
    g.ciDevice.Yellow = {4750, 5100, 0};
    // Chromaticities are in ten-thousandths: 3127 and 3290 mean x 0.3127, y 0.3290, the D65 white
    // point. The gammas below use the same scale, so 12500 is 1.25.
    g.ciDevice.AlignmentWhite = {3127, 3290, 0};
    g.ciDevice.RedGamma = g.ciDevice.GreenGamma = g.ciDevice.BlueGamma = 12500;
    g.ciDevice.MagentaInCyanDye = 585;
    g.ciDevice.YellowInCyanDye = 120;
    g.ciDevice.MagentaInYellowDye = 10000;
    g.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    g.ulHTPatternSize = HT_PATSIZE_SUPERCELL_M;
    g.ulHTOutputFormat = HT_FORMAT_24BPP;
    return g;
}

DEVINFO MakeDevInfo(const DeviceInstance& d) {
    DEVINFO info{};
    info.lfDefaultFont.lfCharSet = DEFAULT_CHARSET;
    // Copied after the character set is assigned, so both stock fonts inherit it and differ from
    // the default in pitch alone.
    info.lfAnsiVarFont = info.lfDefaultFont;
    info.lfAnsiVarFont.lfPitchAndFamily = VARIABLE_PITCH;
    info.lfAnsiFixFont = info.lfDefaultFont;
    info.lfAnsiFixFont.lfPitchAndFamily = FIXED_PITCH;
    info.iDitherFormat = BMF_24BPP;
    info.hpalDefault = d.palette;
    return info;
}

}  // namespace luma::render
