/*
 * Builds fixed-format sense data for failed commands and gives opcodes the names used in the
 * trace.
 */
#include "sim/scsi_commands.h"

namespace luma::sim::scsi {

std::array<std::uint8_t, devices::kScsiSenseLength> Sense(std::uint8_t key, std::uint16_t code) {
    std::array<std::uint8_t, devices::kScsiSenseLength> sense{};
    sense[0] = 0x70;
    sense[2] = key & 0x0F;
    // The additional length counts the bytes after byte 7, so an 18-byte buffer would say 10 here.
    sense[7] = static_cast<std::uint8_t>(sense.size() - 8);
    // Code and qualifier travel as one 16-bit value: 0x2400 becomes 0x24 in byte 12 and 0x00 in
    // byte 13.
    sense[12] = static_cast<std::uint8_t>(code >> 8);
    sense[13] = static_cast<std::uint8_t>(code & 0xFF);
    return sense;
}

const char* CommandName(std::uint8_t opcode) {
    switch (opcode) {
        case kTestUnitReady:
            return "TEST UNIT READY";
        case kStartPrint:
            return "START PRINT";
        case kWriteLookupTable:
            return "WRITE LOOKUP TABLE";
        case kInquiry:
            return "INQUIRY";
        case kModeSelect:
            return "MODE SELECT";
        case kEndSetup:
            return "END SETUP";
        case kModeSense:
            return "MODE SENSE";
        case kWriteImage:
            return "WRITE IMAGE";
        case kWriteSharpnessBlock:
            return "WRITE SHARPNESS BLOCK";
        default:
            return "UNKNOWN";
    }
}

}  // namespace luma::sim::scsi
