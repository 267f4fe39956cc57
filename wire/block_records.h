// The block command set of the job stream (the LPT/USB model): lumarender
// writes it, lumalangmon passes it through and counts its data, the stream
// inspector decodes it. Every command is a 64-byte block: its letters, zeros
// to the end. Numbers are 16-bit big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/scsi_records.h"

namespace luma::wire::block {

inline constexpr std::size_t kBlockBytes = 64;

// The kinds of block: the letters each starts with.
inline constexpr std::uint8_t kStartOfPage[3] = {kEscape, 'Z', 'C'};
inline constexpr std::uint8_t kParameterPageCommand[2] = {kEscape,
                                                          'W'};  // a parameter page follows
inline constexpr std::uint8_t kSharpnessCommand[5] = {kEscape, 'c', 0x05, 0x00,
                                                      0x0E};             // a data block follows
inline constexpr std::uint8_t kLookupTablesCommand[2] = {kEscape, 'G'};  // the lookup tables follow
inline constexpr std::uint8_t kColorBand[3] = {kEscape, 'Z', 'T'};
inline constexpr std::uint8_t kGreyBand[3] = {kEscape, 'Z', 't'};
inline constexpr std::uint8_t kPrint[2] = {kEscape, 'P'};

// The letters that tell the kinds apart at bytes 1 and 2.
inline constexpr std::uint8_t kBandLetter = 'Z';
inline constexpr std::uint8_t kColorBandLetter = 'T';
inline constexpr std::uint8_t kGreyBandLetter = 't';
inline constexpr std::uint8_t kParameterPageLetter = 'W';
inline constexpr std::uint8_t kSharpnessLetter = 'c';
inline constexpr std::uint8_t kLookupTablesLetter = 'G';
inline constexpr std::uint8_t kPrintLetter = 'P';

// The parameter pages (each one block): code at byte 0, length at byte 1.
inline constexpr std::uint8_t kImageSizePage = 0x20;
inline constexpr std::uint8_t kPrintOptionsPage = 0x21;
inline constexpr std::uint8_t kImageQualityPage = 0x22;
inline constexpr std::uint8_t kParameterPageLength = 0x2E;

// Byte offsets within the parameter pages and the sharpness data block.
namespace image_size_page {
inline constexpr std::size_t kWidth = 12;  // dots as rendered
inline constexpr std::size_t kHeight = 14;
}  // namespace image_size_page
namespace print_options_page {
inline constexpr std::size_t kCutFlags = 5;
inline constexpr std::size_t kOptionFlags = 6;
inline constexpr std::size_t kMarginCutOffered = 7;
inline constexpr std::size_t kQuarterTurn = 25;
inline constexpr std::size_t kCopies = 26;  // 0xFF: continuous print
inline constexpr std::size_t kCutPositions =
    30;  // three 16-bit positions, each | 0x8000 when present
inline constexpr std::size_t kPrintingMode = 36;
inline constexpr std::size_t kMarginCut = 47;
inline constexpr std::uint8_t kContinuousPrintCopies = 0xFF;
inline constexpr std::uint16_t kCutPositionPresent = 0x8000;
}  // namespace print_options_page
namespace image_quality_page {
inline constexpr std::size_t kSharpness = 8;
inline constexpr std::size_t kDensity = 10;
}  // namespace image_quality_page
namespace sharpness_data {
inline constexpr std::size_t kCoefficient = 12;
inline constexpr std::size_t kOffset = 13;
}  // namespace sharpness_data

// The band block: position and size of the band on the page, then its data,
// padded with zeros to whole blocks.
namespace band {
inline constexpr std::size_t kX = 3;
inline constexpr std::size_t kY = 5;
inline constexpr std::size_t kWidth = 7;
inline constexpr std::size_t kHeight = 9;
inline constexpr std::size_t kUsedBytes = 11;  // zeros from here on
}  // namespace band

// After the print block: eight zero blocks.
inline constexpr std::size_t kTrailingZeroBlocks = 8;

// Zero bytes that follow `length` data bytes to end on a block boundary.
constexpr std::uint64_t PaddingAfter(std::uint64_t length) {
    return (kBlockBytes - length % kBlockBytes) % kBlockBytes;
}
constexpr std::uint64_t PaddedLength(std::uint64_t length) { return length + PaddingAfter(length); }

static_assert(kBlockBytes % 2 == 0 && band::kUsedBytes <= kBlockBytes);
static_assert(PaddingAfter(0) == 0 && PaddingAfter(1) == 63 && PaddingAfter(64) == 0);
static_assert(PaddedLength(3 * 1892) == 5696);

}  // namespace luma::wire::block
