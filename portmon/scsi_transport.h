// SCSI access for one port: the selected device's address and limits, the
// request block reused for every command, the outcome of the last command
// with its sense data, and the printer identity or job header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/scsi_device.h"
#include "portmon/header_fields.h"
#include "portmon/scsi_types.h"

namespace luma::portmon {

struct ScsiTransport {
    ScsiTransport();

    std::unique_ptr<SCSI_PASS_THROUGH_DIRECT_REQUEST> request;
    std::uint32_t alignmentMask = 0;
    std::int32_t maxTransfer = 0;
    ScsiErrorClass error = ScsiErrorClass::Ok;
    std::int16_t portNumber = 0;
    std::int16_t pathId = 0;
    std::int16_t targetId = 0;
    TransferDirection direction = TransferDirection::None;
    void* data = nullptr;
    std::uint32_t dataLength = 0;
    std::optional<std::u16string> registryPath;
    DWORD messageId = 0;
    MessageSink messageSink = nullptr;
    HeaderBytes header{};
    // The platform's last error of the last command that failed; the reports
    // tell a not-ready device from other failures by it.
    DWORD platformError = 0;

    void SelectNoDevice() {
        portNumber = 0;
        pathId = 0;
        targetId = -1;
    }
    std::int32_t AddressKey() const { return ScsiAddressKey(portNumber, pathId, targetId); }

    std::uint8_t SenseKey() const { return request->Sense[2] & 0x0F; }
    std::uint16_t SenseCode() const {
        return static_cast<std::uint16_t>(request->Sense[12] << 8 | request->Sense[13]);
    }
};

// Clears the 44-byte header of the request block and fills the fixed fields;
// the sense bytes keep the last CHECK CONDITION's.
void ResetRequest(ScsiTransport& transport, std::uint8_t cdbLength);

bool SelectNextDevice(ScsiTransport& transport);
bool QueryCapabilities(ScsiTransport& transport);
bool ExecuteCommand(ScsiTransport& transport);
bool ExecuteSettled(ScsiTransport& transport, std::uint32_t compareLength);
void LoadMaxTransferOverride(ScsiTransport& transport);

}  // namespace luma::portmon
