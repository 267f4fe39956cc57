#include "render/band_color_tables.h"

#include <cstdint>
#include <cstring>

#include "color/color_engine.h"
#include "color/gamma_table.h"
#include "color/pixel_map.h"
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
    if (!tables.active || width <= 0 || rows <= 0) return;
    luma::color::MapPixelRows(firstRow, delta, static_cast<std::size_t>(width),
                              static_cast<std::size_t>(rows), tables.blue, tables.green,
                              tables.red);
}

}  // namespace luma::render
