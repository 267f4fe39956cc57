#include "render/band_color_tables.h"

#include <cstdint>
#include <cstring>

#include "color/color_engine.h"
#include "color/gamma_table.h"
#include "platform/bitmap.h"

namespace luma::render {
namespace {

void Identity(BandColorTables& tables) {
    tables.active = 0;
    for (int i = 0; i < 256; ++i)
        tables.blue[i] = tables.green[i] = tables.red[i] = static_cast<BYTE>(i);
}

}  // namespace

BOOL BuildBandColorTables(const luma::color::ColorAdjust& adjust,
                          const luma::color::ToneCurveSet& curves, HANDLE resourceModule,
                          BandColorTables& tables) {
    Identity(tables);
    auto engine = luma::color::ColorEngine::Create();
    if (!engine) return FALSE;
    engine->SetColorAdjust(adjust, luma::color::GammaTableSource::Rendering(resourceModule));
    engine->LoadCurves(curves);

    // A ramp of every value in every channel, passed through the engine as a
    // band would be, reads back as the composed tables.
    BYTE ramp[256 * 3];
    for (int i = 0; i < 256; ++i)
        ramp[3 * i] = ramp[3 * i + 1] = ramp[3 * i + 2] = static_cast<BYTE>(i);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 256;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = sizeof ramp;
    engine->ApplyAdjustAndCurves(&header, ramp);

    bool identity = true;
    for (int i = 0; i < 256; ++i) {
        tables.blue[i] = ramp[3 * i];
        tables.green[i] = ramp[3 * i + 1];
        tables.red[i] = ramp[3 * i + 2];
        identity = identity && tables.blue[i] == i && tables.green[i] == i && tables.red[i] == i;
    }
    tables.active = identity ? 0 : 1;
    return TRUE;
}

void ApplyBandColorTables(const BandColorTables& tables, BYTE* firstRow, std::ptrdiff_t delta,
                          LONG width, LONG rows) {
    if (!tables.active || width <= 0) return;
    const BYTE* blue = tables.blue;
    const BYTE* green = tables.green;
    const BYTE* red = tables.red;
    // Four pixels are read before any is written: reads and writes of the
    // same bytes do not interleave, which keeps the processor from waiting on
    // its own stores. Plainer loops and word-wide ones both measured slower.
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    for (LONG r = 0; r < rows; ++r) {
        BYTE* p = firstRow + r * delta;
        BYTE* const end = p + bytes;
        for (; p + 12 <= end; p += 12) {
            const BYTE b0 = blue[p[0]], g0 = green[p[1]], r0 = red[p[2]];
            const BYTE b1 = blue[p[3]], g1 = green[p[4]], r1 = red[p[5]];
            const BYTE b2 = blue[p[6]], g2 = green[p[7]], r2 = red[p[8]];
            const BYTE b3 = blue[p[9]], g3 = green[p[10]], r3 = red[p[11]];
            p[0] = b0, p[1] = g0, p[2] = r0, p[3] = b1, p[4] = g1, p[5] = r1;
            p[6] = b2, p[7] = g2, p[8] = r2, p[9] = b3, p[10] = g3, p[11] = r3;
        }
        for (; p < end; p += 3) {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
    }
}

}  // namespace luma::render
