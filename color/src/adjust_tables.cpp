// Building the three adjustment tables: identity, then the gamma row, then
// contrast (a gain on the input value) and brightness, clamped to 0..255.
#include "color/adjust_tables_build.h"

namespace luma::color {

namespace {

// The row of gamma step 0, the identity, also serves steps outside -5..+5.
std::size_t GammaRowOffset(int step) {
    if (step < -5 || step > 5) {
        return 5 * 256;
    }
    return static_cast<std::size_t>(step + 5) * 256;
}

void ApplyContrastBrightness(BYTE* table, int contrast, int brightness) {
    // Both factors are powers of two, so every value below is an exact
    // binary fraction and only the final truncation rounds.
    const double gain = contrast < 0 ? contrast * 0.00390625 : contrast * 0.0078125;
    for (int i = 0; i < 256; ++i) {
        const double v = (i * gain + table[i]) + brightness;
        if (v > 255.0) {
            table[i] = 255;
        } else if (!(v >= 0.0)) {
            table[i] = 0;
        } else {
            table[i] = static_cast<BYTE>(static_cast<int>(v));
        }
    }
}

}  // namespace

void BuildAdjustTables(AdjustTables& tables, const BYTE* gammaTable) {
    BYTE* channels[3] = {tables.red, tables.green, tables.blue};
    for (BYTE* table : channels) {
        for (int i = 0; i < 256; ++i) {
            table[i] = static_cast<BYTE>(i);
        }
    }
    if (gammaTable != nullptr) {
        for (int c = 0; c < 3; ++c) {
            const BYTE* row = gammaTable + GammaRowOffset(tables.gamma[c]);
            for (int i = 0; i < 256; ++i) {
                channels[c][i] = row[channels[c][i]];
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        ApplyContrastBrightness(channels[c], tables.contrast[c], tables.brightness[c]);
    }
}

}  // namespace luma::color
