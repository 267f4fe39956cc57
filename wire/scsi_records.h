// The SCSI command set of the job stream: lumarender writes it, lumaport
// parses it into SCSI commands, the stream inspector decodes it. Escape
// commands of two bytes; ESC H is followed by the record length (76, 16-bit
// little-endian) and the page-setup record, ESC W by the 10-byte band window
// and the plane data. Every number is 16-bit little-endian, the low 16 bits
// of its source value (-1 is FF FF).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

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

// Byte offsets of the page-setup record's fields.
namespace page_setup {
inline constexpr std::size_t kModelName = 0;
inline constexpr std::size_t kCopies = 32;
inline constexpr std::size_t kPageWidth = 34;   // dots
inline constexpr std::size_t kPageHeight = 36;  // dots
inline constexpr std::size_t kHeadWidthDots = 38;
inline constexpr std::size_t kFeedLengthDots = 40;
inline constexpr std::size_t kQuarterTurn = 42;
inline constexpr std::size_t kResolutionCode = 44;
inline constexpr std::size_t kSharpness = 46;
inline constexpr std::size_t kSharpnessCoefficient = 48;
inline constexpr std::size_t kSharpnessOffset = 50;
inline constexpr std::size_t kDensity = 52;
inline constexpr std::size_t kMarginCut = 54;
inline constexpr std::size_t kPrintMethod = 56;
inline constexpr std::size_t kMethodOption = 58;
inline constexpr std::size_t kPresetCutCount = 60;
inline constexpr std::size_t kCustomCutLimit = 62;
inline constexpr std::size_t kCutCount = 64;
inline constexpr std::size_t kCutPosition1 = 66;
inline constexpr std::size_t kCutPosition2 = 68;
inline constexpr std::size_t kCutPosition3 = 70;
inline constexpr std::size_t kPrintingMode = 72;
inline constexpr std::size_t kContinuousPrint = 74;
}  // namespace page_setup

#pragma pack(push, 1)
struct PageSetupRecord {
    char modelName[kModelNameBytes];  // the text, a zero byte, zeros to the end
    std::uint16_t copies;
    std::uint16_t pageWidth;
    std::uint16_t pageHeight;
    std::uint16_t headWidthDots;
    std::uint16_t feedLengthDots;
    std::uint16_t quarterTurn;
    std::uint16_t resolutionCode;
    std::uint16_t sharpness;
    std::uint16_t sharpnessCoefficient;
    std::uint16_t sharpnessOffset;
    std::uint16_t density;
    std::uint16_t marginCut;
    std::uint16_t printMethod;
    std::uint16_t methodOption;
    std::uint16_t presetCutCount;
    std::uint16_t customCutLimit;
    std::uint16_t cutCount;
    std::uint16_t cutPosition1;
    std::uint16_t cutPosition2;
    std::uint16_t cutPosition3;
    std::uint16_t printingMode;
    std::uint16_t continuousPrint;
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
static_assert(offsetof(PageSetupRecord, copies) == page_setup::kCopies);
static_assert(offsetof(PageSetupRecord, pageWidth) == page_setup::kPageWidth);
static_assert(offsetof(PageSetupRecord, pageHeight) == page_setup::kPageHeight);
static_assert(offsetof(PageSetupRecord, headWidthDots) == page_setup::kHeadWidthDots);
static_assert(offsetof(PageSetupRecord, feedLengthDots) == page_setup::kFeedLengthDots);
static_assert(offsetof(PageSetupRecord, quarterTurn) == page_setup::kQuarterTurn);
static_assert(offsetof(PageSetupRecord, resolutionCode) == page_setup::kResolutionCode);
static_assert(offsetof(PageSetupRecord, sharpness) == page_setup::kSharpness);
static_assert(offsetof(PageSetupRecord, sharpnessCoefficient) == page_setup::kSharpnessCoefficient);
static_assert(offsetof(PageSetupRecord, sharpnessOffset) == page_setup::kSharpnessOffset);
static_assert(offsetof(PageSetupRecord, density) == page_setup::kDensity);
static_assert(offsetof(PageSetupRecord, marginCut) == page_setup::kMarginCut);
static_assert(offsetof(PageSetupRecord, printMethod) == page_setup::kPrintMethod);
static_assert(offsetof(PageSetupRecord, methodOption) == page_setup::kMethodOption);
static_assert(offsetof(PageSetupRecord, presetCutCount) == page_setup::kPresetCutCount);
static_assert(offsetof(PageSetupRecord, customCutLimit) == page_setup::kCustomCutLimit);
static_assert(offsetof(PageSetupRecord, cutCount) == page_setup::kCutCount);
static_assert(offsetof(PageSetupRecord, cutPosition1) == page_setup::kCutPosition1);
static_assert(offsetof(PageSetupRecord, cutPosition2) == page_setup::kCutPosition2);
static_assert(offsetof(PageSetupRecord, cutPosition3) == page_setup::kCutPosition3);
static_assert(offsetof(PageSetupRecord, printingMode) == page_setup::kPrintingMode);
static_assert(offsetof(PageSetupRecord, continuousPrint) == page_setup::kContinuousPrint);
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
inline constexpr std::array<PageSetupField, 22> kPageSetupFields = {{
    {"copies", page_setup::kCopies},
    {"pageWidth", page_setup::kPageWidth},
    {"pageHeight", page_setup::kPageHeight},
    {"headWidthDots", page_setup::kHeadWidthDots},
    {"feedLengthDots", page_setup::kFeedLengthDots},
    {"quarterTurn", page_setup::kQuarterTurn},
    {"resolutionCode", page_setup::kResolutionCode},
    {"sharpness", page_setup::kSharpness},
    {"sharpnessCoefficient", page_setup::kSharpnessCoefficient},
    {"sharpnessOffset", page_setup::kSharpnessOffset},
    {"density", page_setup::kDensity},
    {"marginCut", page_setup::kMarginCut},
    {"printMethod", page_setup::kPrintMethod},
    {"methodOption", page_setup::kMethodOption},
    {"presetCutCount", page_setup::kPresetCutCount},
    {"customCutLimit", page_setup::kCustomCutLimit},
    {"cutCount", page_setup::kCutCount},
    {"cutPosition1", page_setup::kCutPosition1},
    {"cutPosition2", page_setup::kCutPosition2},
    {"cutPosition3", page_setup::kCutPosition3},
    {"printingMode", page_setup::kPrintingMode},
    {"continuousPrint", page_setup::kContinuousPrint},
}};
static_assert(kPageSetupFields.back().offset + 2 == kPageSetupRecordBytes);

}  // namespace scsi
}  // namespace luma::wire
