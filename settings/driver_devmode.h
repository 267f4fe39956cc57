// The driver's settings record: the platform's 220-byte public device-mode
// header followed by the 2148-byte driver-private part. The spooler stores it
// with the printer and with every job, and both plug-ins read it, so every
// byte stays where it is: byte-packed, little-endian, 2368 bytes in all.
#pragma once

#include <bit>
#include <cstddef>

#include "platform/devmode.h"
#include "platform/types.h"

namespace luma::settings {

static_assert(std::endian::native == std::endian::little,
              "the settings record is stored little-endian and read in place");

inline constexpr WORD kSpecVersion = 0x401;
inline constexpr WORD kDriverVersion = 0x500;
inline constexpr WORD kPublicSize = 220;
inline constexpr WORD kPrivateSize = 2148;
inline constexpr std::size_t kRecordSize = kPublicSize + kPrivateSize;  // 2368

// The paper length and width bits stay clear although both fields are filled:
// applications must not take them as a request for a custom paper.
inline constexpr DWORD kDefaultFields = DM_ORIENTATION | DM_PAPERSIZE | DM_SCALE | DM_COPIES |
                                        DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                                        DM_YRESOLUTION | DM_TTOPTION;
static_assert(kDefaultFields == 0x6F13);

inline constexpr std::size_t kToneCurveSetSize = 2067;
inline constexpr std::size_t kColorAdjustSize = 22;

// Values of `commandSet`: which form of job stream the printer reads.
inline constexpr SHORT CommandSetScsi = 0;
inline constexpr SHORT CommandSetBlock = 1;
inline constexpr SHORT CommandSetBlockOffset = 2;

#pragma pack(push, 1)
struct PrivateDevMode {
    SHORT modelNumber;      // 1-based position of the driver name among the model names
    SHORT paperCode;        // chosen paper; its record has id paperCode + 9
    SHORT pageWidthDots;    // derived: printable width as the application sees it
    SHORT pageHeightDots;   // derived
    SHORT headWidthDots;    // derived: dots across the print head
    SHORT feedLengthDots;   // derived: dots along the feed
    SHORT portraitTurned;   // derived: 1 = portrait pages go out turned by a quarter turn
    SHORT resolutionCode;   // derived: (resolution entry index + 1) * 1000
    SHORT physicalOffsetX;  // derived, millimetres
    SHORT physicalOffsetY;  // derived, millimetres
    SHORT marginCut;        // 1 on, 0 off, -1 the model has no margin cut
    SHORT sharpness;        // 0 soft, 1 normal, 2 hard, 3 user definition
    SHORT sharpnessCoefficient;
    SHORT sharpnessOffset;
    SHORT density;         // 0 high contrast, 1 photo, -1 not offered
    SHORT printingMode;    // 0 normal, 1 ID
    SHORT commandSet;      // CommandSetScsi, CommandSetBlock, CommandSetBlockOffset
    SHORT printMethod;     // -1 when the model does not offer it
    SHORT methodOption;    // travels with printMethod
    SHORT halfTurn;        // derived: 1 = landscape pages go out turned by a half turn
    SHORT presetCutCount;  // derived: preset multi-cut choices beyond "no cut"
    // The colour engine owns the layout of these two; here they are bytes so
    // that the record does not depend on it.
    BYTE toneCurves[kToneCurveSetSize];
    BYTE colorAdjust[kColorAdjustSize];
    BYTE reserved1;
    SHORT customCutLimit;  // derived: most cuts the custom cut dialog allows
    SHORT cutCount;
    SHORT cutPosition1;  // tenths of a millimetre from the leading edge, cumulative
    SHORT cutPosition2;
    SHORT cutPosition3;
    SHORT multiCutSelection;  // 0 none, 1 two parts, 2 three parts, negative: custom
    SHORT continuousPrint;
    BYTE reserved2[2];
};

struct DriverDevMode {
    DEVMODEW dmPublic;
    PrivateDevMode dmPrivate;
};
#pragma pack(pop)

static_assert(sizeof(DEVMODEW) == kPublicSize);
static_assert(sizeof(PrivateDevMode) == kPrivateSize);
static_assert(sizeof(DriverDevMode) == kRecordSize);
static_assert(alignof(DriverDevMode) == 1);

// Whole-record offsets of every field the driver reads or writes.
#define LUMA_PUBLIC_AT(field, offset) \
    static_assert(offsetof(DriverDevMode, dmPublic) + offsetof(DEVMODEW, field) == (offset))
#define LUMA_PRIVATE_AT(field, offset) \
    static_assert(offsetof(DriverDevMode, dmPrivate) + offsetof(PrivateDevMode, field) == (offset))
LUMA_PUBLIC_AT(dmDeviceName, 0);
LUMA_PUBLIC_AT(dmSpecVersion, 64);
LUMA_PUBLIC_AT(dmDriverVersion, 66);
LUMA_PUBLIC_AT(dmSize, 68);
LUMA_PUBLIC_AT(dmDriverExtra, 70);
LUMA_PUBLIC_AT(dmFields, 72);
LUMA_PUBLIC_AT(dmOrientation, 76);
LUMA_PUBLIC_AT(dmPaperSize, 78);
LUMA_PUBLIC_AT(dmPaperLength, 80);
LUMA_PUBLIC_AT(dmPaperWidth, 82);
LUMA_PUBLIC_AT(dmScale, 84);
LUMA_PUBLIC_AT(dmCopies, 86);
LUMA_PUBLIC_AT(dmDefaultSource, 88);
LUMA_PUBLIC_AT(dmPrintQuality, 90);
LUMA_PUBLIC_AT(dmColor, 92);
LUMA_PUBLIC_AT(dmYResolution, 96);
LUMA_PUBLIC_AT(dmTTOption, 98);
static_assert(offsetof(DriverDevMode, dmPrivate) == 220);
LUMA_PRIVATE_AT(modelNumber, 220);
LUMA_PRIVATE_AT(paperCode, 222);
LUMA_PRIVATE_AT(pageWidthDots, 224);
LUMA_PRIVATE_AT(pageHeightDots, 226);
LUMA_PRIVATE_AT(headWidthDots, 228);
LUMA_PRIVATE_AT(feedLengthDots, 230);
LUMA_PRIVATE_AT(portraitTurned, 232);
LUMA_PRIVATE_AT(resolutionCode, 234);
LUMA_PRIVATE_AT(physicalOffsetX, 236);
LUMA_PRIVATE_AT(physicalOffsetY, 238);
LUMA_PRIVATE_AT(marginCut, 240);
LUMA_PRIVATE_AT(sharpness, 242);
LUMA_PRIVATE_AT(sharpnessCoefficient, 244);
LUMA_PRIVATE_AT(sharpnessOffset, 246);
LUMA_PRIVATE_AT(density, 248);
LUMA_PRIVATE_AT(printingMode, 250);
LUMA_PRIVATE_AT(commandSet, 252);
LUMA_PRIVATE_AT(printMethod, 254);
LUMA_PRIVATE_AT(methodOption, 256);
LUMA_PRIVATE_AT(halfTurn, 258);
LUMA_PRIVATE_AT(presetCutCount, 260);
LUMA_PRIVATE_AT(toneCurves, 262);
LUMA_PRIVATE_AT(colorAdjust, 2329);
LUMA_PRIVATE_AT(reserved1, 2351);
LUMA_PRIVATE_AT(customCutLimit, 2352);
LUMA_PRIVATE_AT(cutCount, 2354);
LUMA_PRIVATE_AT(cutPosition1, 2356);
LUMA_PRIVATE_AT(cutPosition2, 2358);
LUMA_PRIVATE_AT(cutPosition3, 2360);
LUMA_PRIVATE_AT(multiCutSelection, 2362);
LUMA_PRIVATE_AT(continuousPrint, 2364);
LUMA_PRIVATE_AT(reserved2, 2366);
#undef LUMA_PUBLIC_AT
#undef LUMA_PRIVATE_AT

// The only test by which a record counts as the driver's own: the four
// version and size words, and nothing else.
inline bool HasOwnHeader(const DEVMODEW& header) {
    return header.dmSpecVersion == kSpecVersion && header.dmDriverVersion == kDriverVersion &&
           header.dmSize == kPublicSize && header.dmDriverExtra == kPrivateSize;
}

// The default bytes of the two colour records: colour adjustment and tone
// curves switched off, every curve the identity.
void WriteDefaultToneCurves(BYTE (&toneCurves)[kToneCurveSetSize]);
void WriteDefaultColorAdjust(BYTE (&colorAdjust)[kColorAdjustSize]);

// Clears the whole record and writes the values that hold for every printer
// before the model and paper are known.
void WriteFixedDefaults(DriverDevMode& record);

}  // namespace luma::settings
