// The printer's SCSI command set, each command block built byte for byte.
// Every builder resets the request block, sets the direction, CDB length and
// bytes, and executes; where noted the caller sets data and dataLength first.
#pragma once

#include <cstdint>

#include "portmon/scsi_transport.h"
#include "wire/lookup_tables.h"

namespace luma::portmon {

inline constexpr std::uint8_t kModePageSetup = 0x20;
inline constexpr std::uint8_t kModePageOptions = 0x21;
inline constexpr std::uint8_t kModePageQuality = 0x22;
inline constexpr std::uint32_t kModePageBytes = 48;
inline constexpr std::uint32_t kInquiryBytes = 36;
inline constexpr std::uint32_t kLookupTableBytes = wire::kLookupTableBytes;
inline constexpr std::uint8_t kSharpnessCode = 5;

bool Inquiry(ScsiTransport& transport);                       // caller's buffer
bool TestUnitReady(ScsiTransport& transport);                 // settled
bool ModeSense(ScsiTransport& transport, std::uint8_t page);  // caller's buffer, settled
bool ModeSelect(ScsiTransport& transport);                    // caller's 48-byte page
bool StartPrint(ScsiTransport& transport);
bool EndSetup(ScsiTransport& transport);
bool WriteLookupTable(ScsiTransport& transport, std::uint8_t index);  // caller's 256 bytes
// Sends transport.data as (y1 - y0) rows of (x1 - x0) bytes.
bool WriteImage(ScsiTransport& transport, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                std::int16_t y1);
bool WriteSharpnessBlock(ScsiTransport& transport, std::uint8_t code);  // caller's block

// Busy by the mode page (byte 47, bit 3) counts as NotReady; otherwise TEST UNIT READY decides.
bool CheckReady(ScsiTransport& transport);
// Bytes 8 to 11 of mode page 0x20, big-endian; -1 when it cannot be read.
std::int32_t ReadFreeMemory(ScsiTransport& transport);

}  // namespace luma::portmon
