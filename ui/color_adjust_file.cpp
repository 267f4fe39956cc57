/*
 * Converts the colour adjustment and its tone curves to and from the fixed byte image of an .lca
 * file. EncodeColorAdjustFile and DecodeColorAdjustFile walk the same offsets and the same
 * kFileCurveOrder, so a change to one must be mirrored in the other. The small helpers move signed
 * 16-bit values one at a time or as triples.
 */
#include "ui/color_adjust_file.h"

#include <algorithm>
#include <cstring>

#include "wire/bytes.h"

namespace luma::ui {
namespace {

using color::kAll;
using color::kBlue;
using color::kGreen;
using color::kRed;

// The file's curve order: All first, then Red, Green, Blue.
constexpr int kFileCurveOrder[4] = {kAll, kRed, kGreen, kBlue};

// The cast to WORD keeps the bit pattern, so -2 is stored as FE FF and GetShort's cast gives -2
// back.
void PutShort(BYTE* at, SHORT value) { wire::WriteLe16(at, static_cast<WORD>(value)); }

SHORT GetShort(const BYTE* at) { return static_cast<SHORT>(wire::ReadLe16(at)); }

void PutTriple(BYTE* at, const SHORT (&values)[3]) {
    for (int i = 0; i < 3; ++i) PutShort(at + 2 * i, values[i]);
}

void GetTriple(const BYTE* at, SHORT (&values)[3]) {
    for (int i = 0; i < 3; ++i) values[i] = GetShort(at + 2 * i);
}

}  // namespace

ColorAdjustFileImage EncodeColorAdjustFile(const color::ColorAdjust& adjust,
                                           const color::ToneCurveSet& curves) {
    ColorAdjustFileImage image{};
    std::copy(kColorAdjustFileSignature.begin(), kColorAdjustFileSignature.end(), image.begin());
    BYTE* const file = image.data();
    file[lca::kAdjust] = adjust.adjust;
    file[lca::kGammaSame] = adjust.gammaSame;
    PutTriple(file + lca::kGamma, adjust.gamma);
    file[lca::kBrightnessSame] = adjust.brightnessSame;
    PutTriple(file + lca::kBrightness, adjust.brightness);
    file[lca::kContrastSame] = adjust.contrastSame;
    PutTriple(file + lca::kContrast, adjust.contrast);
    file[lca::kCurveAdjust] = curves.adjust;
    file[lca::kCurveEachColor] = curves.eachColor;
    file[lca::kCurveChannel] = curves.channel;
    // The slot is the position in the file, kFileCurveOrder[slot] the index in memory: slot 2 is
    // Green, written at 33 + 2 * 516 = 1065. The bytes are copied as they lie in memory, so
    // ToneCurve's layout is part of the file format.
    for (int slot = 0; slot < 4; ++slot) {
        std::memcpy(file + lca::kCurves + slot * sizeof(color::ToneCurve),
                    &curves.curves[kFileCurveOrder[slot]], sizeof(color::ToneCurve));
    }
    return image;
}

bool DecodeColorAdjustFile(std::span<const BYTE> contents, color::ColorAdjust& adjust,
                           color::ToneCurveSet& curves) {
    // The size is tested first, since the signature comparison reads eight bytes without a bound
    // of its own.
    if (contents.size() < kColorAdjustFileSize ||
        !std::equal(kColorAdjustFileSignature.begin(), kColorAdjustFileSignature.end(),
                    contents.begin())) {
        return false;
    }
    const BYTE* const file = contents.data();
    color::ColorAdjust values{};
    values.adjust = file[lca::kAdjust];
    values.gammaSame = file[lca::kGammaSame];
    GetTriple(file + lca::kGamma, values.gamma);
    values.brightnessSame = file[lca::kBrightnessSame];
    GetTriple(file + lca::kBrightness, values.brightness);
    values.contrastSame = file[lca::kContrastSame];
    GetTriple(file + lca::kContrast, values.contrast);

    color::ToneCurveSet set{};
    set.adjust = file[lca::kCurveAdjust];
    set.eachColor = file[lca::kCurveEachColor];
    set.channel = file[lca::kCurveChannel];
    for (int slot = 0; slot < 4; ++slot) {
        std::memcpy(&set.curves[kFileCurveOrder[slot]],
                    file + lca::kCurves + slot * sizeof(color::ToneCurve),
                    sizeof(color::ToneCurve));
    }
    // Both records are assigned together at the end, so a caller never gets one without the other.
    adjust = values;
    curves = set;
    return true;
}

}  // namespace luma::ui
