// Every field of the settings record by name, where it lies and how it reads,
// for showing a record to a person or as JSON.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace luma::host {

enum class FieldKind {
    Text32,  // 32 UTF-16 units, terminated only when shorter
    Word,    // unsigned 16-bit
    Short,   // signed 16-bit
    Dword,   // unsigned 32-bit
    Byte,
    Bytes,  // reserved bytes, shown as a list
    ToneCurveSet,
    ColorAdjust,
};

struct DevmodeField {
    const char* name;
    std::size_t offset;  // from the start of the whole record
    std::size_t size;
    FieldKind kind;
    bool privatePart;
};

// In record order: the 220-byte public header, then the driver-private part.
const std::vector<DevmodeField>& DevmodeFields();

// Plain readers over a record's bytes (little-endian).
std::uint16_t ReadWord(std::span<const std::uint8_t> bytes, std::size_t offset);
std::int16_t ReadShort(std::span<const std::uint8_t> bytes, std::size_t offset);
std::uint32_t ReadDword(std::span<const std::uint8_t> bytes, std::size_t offset);
// The name field as UTF-8, up to its terminator or all 32 units.
std::string ReadText32(std::span<const std::uint8_t> bytes, std::size_t offset);

}  // namespace luma::host
