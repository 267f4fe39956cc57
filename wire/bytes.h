// Numbers at a byte position in either byte order: the job stream's SCSI
// records and the platform's records are little-endian, the block command
// set and the SCSI commands' fields big-endian. Every reader and writer of a
// record goes through these, so that no file spells the shifts again.
#pragma once

#include <cstdint>

namespace luma::wire {

constexpr std::uint16_t ReadLe16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}
constexpr std::uint32_t ReadLe32(const std::uint8_t* at) {
    return std::uint32_t{ReadLe16(at)} | std::uint32_t{ReadLe16(at + 2)} << 16;
}
constexpr std::uint16_t ReadBe16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}
constexpr std::uint32_t ReadBe32(const std::uint8_t* at) {
    return std::uint32_t{ReadBe16(at)} << 16 | std::uint32_t{ReadBe16(at + 2)};
}

constexpr void WriteLe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}
constexpr void WriteLe32(std::uint8_t* at, std::uint32_t value) {
    WriteLe16(at, static_cast<std::uint16_t>(value));
    WriteLe16(at + 2, static_cast<std::uint16_t>(value >> 16));
}
constexpr void WriteBe16(std::uint8_t* at, std::uint16_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 8);
    at[1] = static_cast<std::uint8_t>(value);
}
constexpr void WriteBe32(std::uint8_t* at, std::uint32_t value) {
    WriteBe16(at, static_cast<std::uint16_t>(value >> 16));
    WriteBe16(at + 2, static_cast<std::uint16_t>(value));
}

namespace bytes_check {
constexpr std::uint8_t kSample[4] = {0x12, 0x34, 0x56, 0x78};
static_assert(ReadLe16(kSample) == 0x3412 && ReadBe16(kSample) == 0x1234);
static_assert(ReadLe32(kSample) == 0x78563412 && ReadBe32(kSample) == 0x12345678);
constexpr bool RoundTrips(std::uint32_t value) {
    std::uint8_t le[4]{}, be[4]{};
    WriteLe32(le, value);
    WriteBe32(be, value);
    return ReadLe32(le) == value && ReadBe32(be) == value && le[0] == be[3] && le[3] == be[0];
}
static_assert(RoundTrips(0x12345678) && RoundTrips(0xFFFF0001));
}  // namespace bytes_check

}  // namespace luma::wire
