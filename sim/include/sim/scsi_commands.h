// The command blocks and sense data of the SCSI model.
#pragma once

#include <array>
#include <cstdint>

#include "platform/scsi_backend.h"

namespace luma::sim::scsi {

inline constexpr std::uint8_t kTestUnitReady = 0x00;
inline constexpr std::uint8_t kStartPrint = 0x10;
inline constexpr std::uint8_t kWriteLookupTable = 0x11;
inline constexpr std::uint8_t kInquiry = 0x12;
inline constexpr std::uint8_t kModeSelect = 0x15;
inline constexpr std::uint8_t kEndSetup = 0x19;
inline constexpr std::uint8_t kModeSense = 0x1A;
inline constexpr std::uint8_t kWriteImage = 0xC0;
inline constexpr std::uint8_t kWriteSharpnessBlock = 0xC2;

inline constexpr std::size_t kInquiryLength = 36;
inline constexpr std::size_t kSharpnessBlockLength = 14;
inline constexpr std::size_t kLookupTableLength = 256;
inline constexpr std::uint8_t kSharpnessBlockCode = 5;

// Byte 47 of mode page 0x20: the printer cannot take a command now.
inline constexpr std::uint8_t kBusyBit = 0x08;
inline constexpr std::size_t kBusyByte = 47;
inline constexpr std::size_t kFreeMemoryOffset = 8;

inline constexpr std::uint8_t kSenseKeyNotReady = 0x02;
inline constexpr std::uint8_t kSenseKeyIllegalRequest = 0x05;
inline constexpr std::uint8_t kSenseKeyUnitAttention = 0x06;

// ASC×256+ASCQ of the printer's own complaints about a host.
inline constexpr std::uint16_t kInvalidOpcode = 0x2000;
inline constexpr std::uint16_t kInvalidFieldInCdb = 0x2400;
inline constexpr std::uint16_t kParameterListLengthError = 0x1A00;
inline constexpr std::uint16_t kInvalidFieldInParameterList = 0x2600;
inline constexpr std::uint16_t kCommandSequenceError = 0x2C00;
inline constexpr std::uint16_t kPowerOnReset = 0x2900;

// Fixed-format sense data.
std::array<std::uint8_t, devices::kScsiSenseLength> Sense(std::uint8_t key, std::uint16_t code);

const char* CommandName(std::uint8_t opcode);

}  // namespace luma::sim::scsi
