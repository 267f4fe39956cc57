// The fixed records of the SCSI command set: the page-setup record that
// follows ESC H and the plane window that follows ESC W. Every number is
// 16-bit little-endian, the low 16 bits of its source value.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/types.h"

namespace luma::render {

static_assert(std::endian::native == std::endian::little, "the SCSI records are written in place, little-endian");

#pragma pack(push, 1)
struct PageSetupRecord {
    char modelName[32];  // the text, a zero byte, zeros to the end
    WORD copies;
    WORD pageWidth;  // dots
    WORD pageHeight;
    WORD headWidthDots;
    WORD feedLengthDots;
    WORD quarterTurn;
    WORD resolutionCode;
    WORD sharpness;
    WORD sharpnessCoefficient;
    WORD sharpnessOffset;
    WORD density;
    WORD marginCut;
    WORD printMethod;
    WORD methodOption;
    WORD presetCutCount;
    WORD customCutLimit;
    WORD cutCount;
    WORD cutPosition1;
    WORD cutPosition2;
    WORD cutPosition3;
    WORD printingMode;
    WORD continuousPrint;
};

// The plane's rectangle in printer coordinates: x across the head, y along
// the feed; x1 and y1 exclusive.
struct BandWindow {
    WORD plane;  // 1 red, 2 green, 3 blue; 1 for the grey plane
    WORD x0;
    WORD y0;
    WORD x1;
    WORD y1;
};
#pragma pack(pop)

static_assert(sizeof(PageSetupRecord) == 76);
static_assert(offsetof(PageSetupRecord, copies) == 32);
static_assert(offsetof(PageSetupRecord, quarterTurn) == 42);
static_assert(offsetof(PageSetupRecord, marginCut) == 54);
static_assert(offsetof(PageSetupRecord, presetCutCount) == 60);
static_assert(offsetof(PageSetupRecord, cutPosition1) == 66);
static_assert(offsetof(PageSetupRecord, printingMode) == 72);
static_assert(offsetof(PageSetupRecord, continuousPrint) == 74);
static_assert(sizeof(BandWindow) == 10);

inline constexpr BYTE kEscape = 0x1B;
inline constexpr BYTE kScsiPageSetup[2] = {kEscape, 'H'};
inline constexpr BYTE kScsiPlaneWindow[2] = {kEscape, 'W'};
inline constexpr BYTE kScsiEndOfBands[2] = {kEscape, 'T'};
inline constexpr BYTE kPrintPage[2] = {kEscape, 'P'};
inline constexpr BYTE kScsiPageSetupLength[2] = {76, 0};

}  // namespace luma::render
