// Fields of the job header (the page-setup record of the job stream) as the
// monitor reads them: 16-bit signed little-endian values at the record's
// offsets.
#pragma once

#include <array>
#include <cstdint>

#include "wire/bytes.h"
#include "wire/scsi_records.h"

namespace luma::portmon {

namespace header = wire::scsi::page_setup;

inline constexpr std::size_t kHeaderBytes = wire::scsi::kPageSetupRecordBytes;
using HeaderBytes = std::array<std::uint8_t, kHeaderBytes>;

inline std::int16_t HeaderField(const HeaderBytes& bytes, std::size_t offset) {
    return static_cast<std::int16_t>(wire::ReadLe16(bytes.data() + offset));
}

inline void SetHeaderField(HeaderBytes& bytes, std::size_t offset, std::int16_t value) {
    wire::WriteLe16(bytes.data() + offset, static_cast<std::uint16_t>(value));
}

inline std::uint8_t LowByte(std::int16_t value) { return static_cast<std::uint8_t>(value); }

}  // namespace luma::portmon
