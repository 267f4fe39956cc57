// Fields of the job header (the 76-byte page-setup record) as the monitor
// reads them: 16-bit signed little-endian values at fixed offsets.
#pragma once

#include <array>
#include <cstdint>

namespace luma::portmon {

namespace header {
inline constexpr std::size_t kModelName = 0;
inline constexpr std::size_t kCopies = 32;
inline constexpr std::size_t kHorzRes = 34;
inline constexpr std::size_t kVertRes = 36;
inline constexpr std::size_t kHeadWidthDots = 38;
inline constexpr std::size_t kFeedLengthDots = 40;
inline constexpr std::size_t kSharpness = 46;
inline constexpr std::size_t kSharpnessCoefficient = 48;
inline constexpr std::size_t kSharpnessOffset = 50;
inline constexpr std::size_t kDensity = 52;
inline constexpr std::size_t kMarginCut = 54;
inline constexpr std::size_t kPrintMethod = 56;
inline constexpr std::size_t kCutCount = 64;
inline constexpr std::size_t kCutPosition1 = 66;
inline constexpr std::size_t kCutPosition2 = 68;
inline constexpr std::size_t kCutPosition3 = 70;
inline constexpr std::size_t kPrintingMode = 72;
inline constexpr std::size_t kContinuousPrint = 74;
}  // namespace header

inline std::int16_t HeaderField(const std::array<std::uint8_t, 76>& bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline void SetHeaderField(std::array<std::uint8_t, 76>& bytes, std::size_t offset, std::int16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value);
    bytes[offset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8);
}

inline std::uint8_t LowByte(std::int16_t value) { return static_cast<std::uint8_t>(value); }

}  // namespace luma::portmon
