// The SCSI command set of the job stream: lumarender writes it, lumaport
// parses it into SCSI commands, the stream inspector decodes it. Escape
// commands of two bytes; ESC H is followed by the record length (76, 16-bit
// little-endian) and the page-setup record, ESC W by the 10-byte band window
// and the plane data. Every number is 16-bit little-endian, the low 16 bits
// of its source value (-1 is FF FF).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace luma::wire {

static_assert(std::endian::native == std::endian::little,
              "the SCSI records are written and read in place");

inline constexpr std::uint8_t kEscape = 0x1B;

namespace scsi {

inline constexpr std::uint8_t kPageSetupLetter = 'H';
inline constexpr std::uint8_t kBandWindowLetter = 'W';
inline constexpr std::uint8_t kEndOfBandsLetter = 'T';
inline constexpr std::uint8_t kPrintLetter = 'P';
inline constexpr std::uint8_t kCopyCountLetter = 'C';

inline constexpr std::uint8_t kPageSetup[2] = {kEscape, kPageSetupLetter};
inline constexpr std::uint8_t kBandWindowCommand[2] = {kEscape, kBandWindowLetter};
inline constexpr std::uint8_t kEndOfBands[2] = {kEscape, kEndOfBandsLetter};
inline constexpr std::uint8_t kPrint[2] = {kEscape, kPrintLetter};

inline constexpr std::size_t kModelNameBytes = 32;
inline constexpr std::size_t kPageSetupRecordBytes = 76;
inline constexpr std::uint8_t kPageSetupLength[2] = {kPageSetupRecordBytes, 0};

// The page-setup record after the model name: each numeric field once, with
// its byte offset and the name the inspector shows. The struct, the offset
// constants, their compile-time checks and the field table below are all
// made from this list.
#define LUMA_PAGE_SETUP_FIELDS(FIELD)                      \
    FIELD(copies, kCopies, 32)                             \
    FIELD(pageWidth, kPageWidth, 34)   /* dots */          \
    FIELD(pageHeight, kPageHeight, 36) /* dots */          \
    FIELD(headWidthDots, kHeadWidthDots, 38)               \
    FIELD(feedLengthDots, kFeedLengthDots, 40)             \
    FIELD(quarterTurn, kQuarterTurn, 42)                   \
    FIELD(resolutionCode, kResolutionCode, 44)             \
    FIELD(sharpness, kSharpness, 46)                       \
    FIELD(sharpnessCoefficient, kSharpnessCoefficient, 48) \
    FIELD(sharpnessOffset, kSharpnessOffset, 50)           \
    FIELD(density, kDensity, 52)                           \
    FIELD(marginCut, kMarginCut, 54)                       \
    FIELD(printMethod, kPrintMethod, 56)                   \
    FIELD(methodOption, kMethodOption, 58)                 \
    FIELD(presetCutCount, kPresetCutCount, 60)             \
    FIELD(customCutLimit, kCustomCutLimit, 62)             \
    FIELD(cutCount, kCutCount, 64)                         \
    FIELD(cutPosition1, kCutPosition1, 66)                 \
    FIELD(cutPosition2, kCutPosition2, 68)                 \
    FIELD(cutPosition3, kCutPosition3, 70)                 \
    FIELD(printingMode, kPrintingMode, 72)                 \
    FIELD(continuousPrint, kContinuousPrint, 74)

// Byte offsets of the page-setup record's fields.
namespace page_setup {
inline constexpr std::size_t kModelName = 0;
#define LUMA_PAGE_SETUP_OFFSET(member, constant, offset) \
    inline constexpr std::size_t constant = offset;
LUMA_PAGE_SETUP_FIELDS(LUMA_PAGE_SETUP_OFFSET)
#undef LUMA_PAGE_SETUP_OFFSET
}  // namespace page_setup

#pragma pack(push, 1)
struct PageSetupRecord {
    char modelName[kModelNameBytes];  // the text, a zero byte, zeros to the end
#define LUMA_PAGE_SETUP_MEMBER(member, constant, offset) std::uint16_t member;
    LUMA_PAGE_SETUP_FIELDS(LUMA_PAGE_SETUP_MEMBER)
#undef LUMA_PAGE_SETUP_MEMBER
};

// The plane's rectangle in printer coordinates: x across the head, y along
// the feed; x1 and y1 exclusive. The plane data that follows is y1 - y0 lines
// of x1 - x0 bytes.
struct BandWindow {
    std::uint16_t plane;  // 1 red, 2 green, 3 blue; 1 for the grey plane
    std::uint16_t x0;
    std::uint16_t y0;
    std::uint16_t x1;
    std::uint16_t y1;
};
#pragma pack(pop)

inline constexpr std::size_t kBandWindowBytes = 10;
// Byte offsets of the band window's fields.
namespace band_window {
inline constexpr std::size_t kPlane = 0;
inline constexpr std::size_t kX0 = 2;
inline constexpr std::size_t kY0 = 4;
inline constexpr std::size_t kX1 = 6;
inline constexpr std::size_t kY1 = 8;
}  // namespace band_window

inline constexpr std::uint16_t kRedPlane = 1;
inline constexpr std::uint16_t kGreenPlane = 2;
inline constexpr std::uint16_t kBluePlane = 3;
inline constexpr std::uint16_t kGreyPlane = 1;

static_assert(sizeof(PageSetupRecord) == kPageSetupRecordBytes);
static_assert(offsetof(PageSetupRecord, modelName) == page_setup::kModelName);
#define LUMA_PAGE_SETUP_CHECK(member, constant, offset) \
    static_assert(offsetof(PageSetupRecord, member) == page_setup::constant);
LUMA_PAGE_SETUP_FIELDS(LUMA_PAGE_SETUP_CHECK)
#undef LUMA_PAGE_SETUP_CHECK
static_assert(sizeof(BandWindow) == kBandWindowBytes);
static_assert(offsetof(BandWindow, plane) == band_window::kPlane);
static_assert(offsetof(BandWindow, x0) == band_window::kX0);
static_assert(offsetof(BandWindow, y0) == band_window::kY0);
static_assert(offsetof(BandWindow, x1) == band_window::kX1);
static_assert(offsetof(BandWindow, y1) == band_window::kY1);

// The record's numeric fields in order, by the names the inspector shows.
struct PageSetupField {
    const char* name;
    std::size_t offset;
};
inline constexpr PageSetupField kPageSetupFields[] = {
#define LUMA_PAGE_SETUP_ENTRY(member, constant, offset) {#member, page_setup::constant},
    LUMA_PAGE_SETUP_FIELDS(LUMA_PAGE_SETUP_ENTRY)
#undef LUMA_PAGE_SETUP_ENTRY
};
static_assert(std::size(kPageSetupFields) == 22);
static_assert(std::end(kPageSetupFields)[-1].offset + 2 == kPageSetupRecordBytes);

}  // namespace scsi
}  // namespace luma::wire
