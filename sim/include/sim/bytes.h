// Byte-order and hex helpers for the printer's wire formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace luma::sim {

inline std::uint16_t ReadBe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
}

inline void WriteBe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value >> 8);
    bytes[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

inline void WriteBe32(std::span<std::uint8_t> bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Lower-case hex without separators; at most `limit` bytes are written.
std::string ToHex(std::span<const std::uint8_t> bytes, std::size_t limit = SIZE_MAX);

// Accepts hex digits with optional blanks between bytes; false on anything else.
bool ParseHex(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace luma::sim
