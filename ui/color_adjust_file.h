// The colour-adjust file (*.lca): the Colour Adjust page's whole colour
// setting, 2097 bytes, byte-packed, signed 16-bit little-endian values.
//
//   0  8    signature 4C 4D 7F 1A 44 58 30 30
//   8  1    ColorAdjust.adjust
//   9  1+6  gammaSame, gamma R G B
//  16  1+6  brightnessSame, brightness R G B
//  23  1+6  contrastSame, contrast R G B
//  30  3    ToneCurveSet.adjust, eachColor, channel
//  33  516  the All curve, then Red (549), Green (1065), Blue (1581)
//
// The file groups each Same flag with its values and puts the All curve
// first; the in-memory records order both differently, so the file is
// written field by field, never as a copy of a record. It carries no
// version: the signature and the size are its only marks.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "color/color_adjust.h"
#include "color/tone_curve.h"
#include "platform/types.h"

namespace luma::ui {

inline constexpr std::size_t kColorAdjustFileSize = 2097;
inline constexpr std::array<BYTE, 8> kColorAdjustFileSignature = {0x4C, 0x4D, 0x7F, 0x1A,
                                                                  0x44, 0x58, 0x30, 0x30};

// Byte offsets of the file's fields.
namespace lca {
inline constexpr std::size_t kAdjust = 8;
inline constexpr std::size_t kGammaSame = 9;
inline constexpr std::size_t kGamma = 10;
inline constexpr std::size_t kBrightnessSame = 16;
inline constexpr std::size_t kBrightness = 17;
inline constexpr std::size_t kContrastSame = 23;
inline constexpr std::size_t kContrast = 24;
inline constexpr std::size_t kCurveAdjust = 30;
inline constexpr std::size_t kCurveEachColor = 31;
inline constexpr std::size_t kCurveChannel = 32;
inline constexpr std::size_t kCurves = 33;  // All, Red, Green, Blue
}  // namespace lca

static_assert(lca::kCurves + 4 * sizeof(color::ToneCurve) == kColorAdjustFileSize);

using ColorAdjustFileImage = std::array<BYTE, kColorAdjustFileSize>;

ColorAdjustFileImage EncodeColorAdjustFile(const color::ColorAdjust& adjust,
                                           const color::ToneCurveSet& curves);

// Reads the first 2097 bytes of a file's contents; a longer file is accepted.
// False, and both records untouched, when the contents are shorter or the
// signature differs. Values are taken as they stand: the page checks ranges
// when it is left, and a curve's stored count can never reach past its
// 256 point slots.
bool DecodeColorAdjustFile(std::span<const BYTE> contents, color::ColorAdjust& adjust,
                           color::ToneCurveSet& curves);

}  // namespace luma::ui
