/*
 * Describes the settings record as a table of named fields and reads single values out of its raw
 * bytes. Each table row gives a field's name, offset, size and kind and whether it belongs to the
 * private part. The offsets count from the start of the whole record, so they can be passed
 * directly to the read functions, which take little-endian data.
 */
#include "host/core/devmode_fields.h"

#include <cstring>

#include "platform/services/text.h"
#include "settings/driver_devmode.h"
#include "wire/bytes.h"

namespace luma::host {
namespace {

using luma::settings::DriverDevMode;
using luma::settings::PrivateDevMode;

// Public offsets need no shift, which relies on the DEVMODEW fields lying at the very start of the
// record.
constexpr std::size_t Pub(std::size_t fieldOffset) { return fieldOffset; }
// A private field at offset 4 of PrivateDevMode lies 4 bytes after the start of dmPrivate, and
// that sum is what the table stores.
constexpr std::size_t Priv(std::size_t fieldOffset) {
    return offsetof(DriverDevMode, dmPrivate) + fieldOffset;
}

// Name, offset and size all come from the one field name, so they cannot disagree. The kind is
// given by hand and must match the field's type.
#define PUBLIC(field, kind)                                                                     \
    DevmodeField {                                                                              \
#field, Pub(offsetof(DEVMODEW, field)), sizeof(DEVMODEW::field), FieldKind::kind, false \
    }
// The same for the private part; the closing true marks the row as private.
#define PRIVATE(field, kind)                                                          \
    DevmodeField {                                                                    \
#field, Priv(offsetof(PrivateDevMode, field)), sizeof(PrivateDevMode::field), \
            FieldKind::kind, true                                                     \
    }

}  // namespace

// Built on the first call and never changed, so the reference and the rows stay valid for the rest
// of the program.
const std::vector<DevmodeField>& DevmodeFields() {
    static const std::vector<DevmodeField> fields = {
        PUBLIC(dmDeviceName, Text32),
        PUBLIC(dmSpecVersion, Word),
        PUBLIC(dmDriverVersion, Word),
        PUBLIC(dmSize, Word),
        PUBLIC(dmDriverExtra, Word),
        PUBLIC(dmFields, Dword),
        PUBLIC(dmOrientation, Short),
        PUBLIC(dmPaperSize, Short),
        PUBLIC(dmPaperLength, Short),
        PUBLIC(dmPaperWidth, Short),
        PUBLIC(dmScale, Short),
        PUBLIC(dmCopies, Short),
        PUBLIC(dmDefaultSource, Short),
        PUBLIC(dmPrintQuality, Short),
        PUBLIC(dmColor, Short),
        PUBLIC(dmDuplex, Short),
        PUBLIC(dmYResolution, Short),
        PUBLIC(dmTTOption, Short),
        PUBLIC(dmCollate, Short),
        PUBLIC(dmFormName, Text32),
        PUBLIC(dmLogPixels, Word),
        PUBLIC(dmBitsPerPel, Dword),
        PUBLIC(dmPelsWidth, Dword),
        PUBLIC(dmPelsHeight, Dword),
        PUBLIC(dmDisplayFlags, Dword),
        PUBLIC(dmDisplayFrequency, Dword),
        PUBLIC(dmICMMethod, Dword),
        PUBLIC(dmICMIntent, Dword),
        PUBLIC(dmMediaType, Dword),
        PUBLIC(dmDitherType, Dword),
        PUBLIC(dmReserved1, Dword),
        PUBLIC(dmReserved2, Dword),
        PUBLIC(dmPanningWidth, Dword),
        PUBLIC(dmPanningHeight, Dword),
        PRIVATE(modelNumber, Short),
        PRIVATE(paperCode, Short),
        PRIVATE(pageWidthDots, Short),
        PRIVATE(pageHeightDots, Short),
        PRIVATE(headWidthDots, Short),
        PRIVATE(feedLengthDots, Short),
        PRIVATE(portraitTurned, Short),
        PRIVATE(resolutionCode, Short),
        PRIVATE(physicalOffsetX, Short),
        PRIVATE(physicalOffsetY, Short),
        PRIVATE(marginCut, Short),
        PRIVATE(sharpness, Short),
        PRIVATE(sharpnessCoefficient, Short),
        PRIVATE(sharpnessOffset, Short),
        PRIVATE(density, Short),
        PRIVATE(printingMode, Short),
        PRIVATE(commandSet, Short),
        PRIVATE(printMethod, Short),
        PRIVATE(methodOption, Short),
        PRIVATE(halfTurn, Short),
        PRIVATE(presetCutCount, Short),
        PRIVATE(toneCurves, ToneCurveSet),
        PRIVATE(colorAdjust, ColorAdjust),
        PRIVATE(reserved1, Byte),
        PRIVATE(customCutLimit, Short),
        PRIVATE(cutCount, Short),
        PRIVATE(cutPosition1, Short),
        PRIVATE(cutPosition2, Short),
        PRIVATE(cutPosition3, Short),
        PRIVATE(multiCutSelection, Short),
        PRIVATE(continuousPrint, Short),
        PRIVATE(reserved2, Bytes),
    };
    return fields;
}

#undef PUBLIC
#undef PRIVATE

// The caller must make sure that two bytes exist at the offset, as nothing is checked here. The
// bytes 34 12 (hex) give 0x1234.
std::uint16_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return wire::ReadLe16(bytes.data() + offset);
}

// Reads the same 16 bits as signed, so FF FF gives -1 instead of 65535.
std::int16_t ReadShort(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(ReadWord(bytes, offset));
}

// Needs four bytes from the offset on; 78 56 34 12 (hex) give 0x12345678.
std::uint32_t ReadDword(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return wire::ReadLe32(bytes.data() + offset);
}

std::string ReadText32(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::u16string text;
    // Up to 32 UTF-16 units of two bytes each, so the last one lies at offset + 62. The text ends
    // at the first zero unit; a field filled to the end has none and yields all 32. Whatever
    // follows the zero is ignored.
    for (std::size_t i = 0; i < 32; ++i) {
        const auto unit = static_cast<char16_t>(ReadWord(bytes, offset + 2 * i));
        if (unit == 0) break;
        text.push_back(unit);
    }
    return luma::ToUtf8(text);
}

}  // namespace luma::host
