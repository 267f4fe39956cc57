/*
 * Derives the engine's view of a page from the settings record: sizes in millimetres and dots,
 * resolutions, offsets and whether the page is turned. BandHeightFor and SurfaceStride then size
 * the drawing surface from the resulting dot counts.
 */
#include "render/page_geometry.h"

#include <algorithm>

namespace luma::render {
namespace {

// Sizes divide unsigned, left to right, as the engine's 32-bit arithmetic did.
DWORD U(LONG v) { return static_cast<DWORD>(v); }

}  // namespace

BOOL ComputePageGeometry(const luma::settings::DriverDevMode& record, DeviceInstance& d) {
    const DEVMODEW& pub = record.dmPublic;
    const auto& priv = record.dmPrivate;
    const LONG q = pub.dmPrintQuality, y = pub.dmYResolution, s = pub.dmScale;
    const LONG w = priv.pageWidthDots, h = priv.pageHeightDots;
    // Checked before the first write to d, so a refused record changes nothing.
    if (q <= 0 || y <= 0 || s <= 0 || w <= 0 || h <= 0) return FALSE;

    const bool portrait = pub.dmOrientation == DMORIENT_PORTRAIT;
    const LONG across = portrait ? q : y;  // resolution along the page's width
    const LONG down = portrait ? y : q;    // and along its height
    // 1800 dots at 300 dpi and scale 100: 45720000 / 300 / 10 / 100 = 152 mm. Each division
    // truncates, so their order matters.
    d.horzSizeMm = static_cast<LONG>(U(w) * 25400u / U(across) / 10u / U(s));
    d.vertSizeMm = static_cast<LONG>(U(h) * 25400u / U(down) / 10u / U(s));
    d.logPixelsX = s * across / 100;
    d.logPixelsY = s * down / 100;
    // The factor 10 / 254 takes the offset as whole millimetres: 1 at 300 dpi gives 3000 / 254 =
    // 11 dots. Paper sizes below are in tenths, hence no factor 10.
    d.physOffsetX = LONG{priv.physicalOffsetX} * across * 10 / 254;
    d.physOffsetY = LONG{priv.physicalOffsetY} * down * 10 / 254;
    const LONG paperAcross = portrait ? pub.dmPaperWidth : pub.dmPaperLength;
    const LONG paperDown = portrait ? pub.dmPaperLength : pub.dmPaperWidth;
    d.physWidth = static_cast<LONG>(U(paperAcross * across) / 254u);
    d.physHeight = static_cast<LONG>(U(paperDown * down) / 254u);
    // portraitTurned works in reverse for landscape, so exactly one of the two orientations is
    // turned.
    d.quarterTurn =
        portrait ? (priv.portraitTurned != 0 ? 1 : 0) : (priv.portraitTurned == 0 ? 1 : 0);

    d.horzRes = w;
    d.vertRes = h;
    d.aspectX = d.aspectY = q;
    d.aspectXY = q * 1414 / 1000;
    d.xStyleStep = d.yStyleStep = 1;
    d.denStyleStep = q / 25;
    return TRUE;
}

LONG BandHeightFor(LONG horzRes, LONG vertRes) {
    // For 1800 dots: 1048576 / 43200 = 24, times 8 = 192 rows. The outer max keeps one row when
    // the page is so wide that the quotient is 0.
    const LONG rows = std::max<LONG>(1, 1048576 / (24 * std::max<LONG>(1, horzRes)) * 8);
    return std::min(vertRes, rows);
}

// 1801 dots need 5403 bytes and get 5404.
LONG SurfaceStride(LONG horzRes) { return (3 * horzRes + 3) / 4 * 4; }

}  // namespace luma::render
