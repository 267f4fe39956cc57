/*
 * Turns each printer operation into a 6- or 12-byte SCSI command block and runs it through the
 * transport. They share the transport's one request: Prepare resets it, the operation then fills
 * in its own command bytes, and only then is it executed. The data buffer and its length also
 * travel in the transport, set by the caller beforehand unless the operation carries no data or
 * works out the length itself. CheckReady and ReadFreeMemory build on ModeSense with a page buffer
 * of their own.
 */
#include "portmon/scsi_commands.h"

#include <array>

#include "wire/bytes.h"

namespace luma::portmon {
namespace {

UCHAR* Cdb(ScsiTransport& transport) { return transport.request->Header.Cdb; }

void Prepare(ScsiTransport& transport, std::uint8_t cdbLength, TransferDirection direction,
             std::uint8_t opcode) {
    ResetRequest(transport, cdbLength);
    transport.direction = direction;
    Cdb(transport)[0] = opcode;
}

bool NoData(ScsiTransport& transport) {
    transport.data = nullptr;
    transport.dataLength = 0;
    return ExecuteCommand(transport);
}

}  // namespace

bool Inquiry(ScsiTransport& transport) {
    Prepare(transport, 6, TransferDirection::In, 0x12);
    // The length has a single byte in this command, so dataLength must not exceed 255.
    Cdb(transport)[4] = static_cast<UCHAR>(transport.dataLength);
    return ExecuteCommand(transport);
}

bool TestUnitReady(ScsiTransport& transport) {
    Prepare(transport, 6, TransferDirection::None, 0x00);
    transport.data = nullptr;
    transport.dataLength = 0;
    return ExecuteSettled(transport, 0);
}

bool ModeSense(ScsiTransport& transport, std::uint8_t page) {
    Prepare(transport, 6, TransferDirection::In, 0x1A);
    // The standard's DBD bit: asks for no block descriptors ahead of the page.
    Cdb(transport)[1] = 0x08;
    Cdb(transport)[2] = page;
    Cdb(transport)[4] = static_cast<UCHAR>(transport.dataLength);
    return ExecuteSettled(transport, transport.dataLength);
}

bool ModeSelect(ScsiTransport& transport) {
    Prepare(transport, 6, TransferDirection::Out, 0x15);
    Cdb(transport)[4] = static_cast<UCHAR>(transport.dataLength);
    return ExecuteCommand(transport);
}

bool StartPrint(ScsiTransport& transport) {
    Prepare(transport, 6, TransferDirection::None, 0x10);
    return NoData(transport);
}

bool EndSetup(ScsiTransport& transport) {
    Prepare(transport, 6, TransferDirection::None, 0x19);
    return NoData(transport);
}

bool WriteLookupTable(ScsiTransport& transport, std::uint8_t index) {
    Prepare(transport, 6, TransferDirection::Out, 0x11);
    Cdb(transport)[2] = index;
    Cdb(transport)[3] = 0x01;
    return ExecuteCommand(transport);
}

bool WriteImage(ScsiTransport& transport, std::int16_t x0, std::int16_t y0, std::int16_t x1,
                std::int16_t y1) {
    Prepare(transport, 12, TransferDirection::Out, 0xC0);
    const auto width = static_cast<std::uint16_t>(x1 - x0);
    const auto lines = static_cast<std::uint16_t>(y1 - y0);
    wire::WriteBe16(Cdb(transport) + 2, static_cast<std::uint16_t>(x0));
    wire::WriteBe16(Cdb(transport) + 4, width);
    wire::WriteBe16(Cdb(transport) + 6, static_cast<std::uint16_t>(y0));
    wire::WriteBe16(Cdb(transport) + 8, lines);
    // One byte per dot, with x1 and y1 just outside the area: x 0 to 1024 and y 100 to 116 give
    // 1024 x 16 = 16384 bytes. Without the cast both factors would multiply as int and could
    // overflow.
    transport.dataLength = static_cast<std::uint32_t>(width) * lines;
    return ExecuteCommand(transport);
}

bool WriteSharpnessBlock(ScsiTransport& transport, std::uint8_t code) {
    Prepare(transport, 12, TransferDirection::Out, 0xC2);
    Cdb(transport)[2] = code;
    wire::WriteBe16(Cdb(transport) + 5, static_cast<std::uint16_t>(transport.dataLength));
    return ExecuteCommand(transport);
}

bool CheckReady(ScsiTransport& transport) {
    std::array<std::uint8_t, kModePageBytes> page{};
    transport.data = page.data();
    transport.dataLength = kModePageBytes;
    const bool ok = ModeSense(transport, kModePageSetup);
    // The page is a local array, so the transport must let go of it before any return, failed or
    // not.
    transport.data = nullptr;
    if (!ok) return false;
    // This case returns true as well, so callers must also look at transport.error to learn that
    // the printer is not ready.
    if (page[47] & 0x08) {
        transport.error = ScsiErrorClass::NotReady;
        return true;
    }
    return TestUnitReady(transport);
}

std::int32_t ReadFreeMemory(ScsiTransport& transport) {
    std::array<std::uint8_t, kModePageBytes> page{};
    transport.data = page.data();
    transport.dataLength = kModePageBytes;
    const bool ok = ModeSense(transport, kModePageSetup);
    transport.data = nullptr;
    if (!ok) return -1;
    // Big-endian: 00 10 00 00 reads as 1048576. The top byte is widened to unsigned first, so that
    // its shift cannot run into the sign bit of an int.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(page[8]) << 24 | page[9] << 16 |
                                     page[10] << 8 | page[11]);
}

}  // namespace luma::portmon
