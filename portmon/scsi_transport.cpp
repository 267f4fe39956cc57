/*
 * Picks a device, learns its limits and sends it commands, leaving the outcome in the transport.
 * SelectNextDevice moves the address on and has QueryCapabilities fetch maxTransfer and the
 * alignment mask, which ExecuteCommand needs. ExecuteCommand sends the request the command builder
 * has filled through PassThrough, which classifies the result; ExecuteSettled repeats it until the
 * outcome stands still. LoadMaxTransferOverride has to run after the selection, or
 * QueryCapabilities overwrites its value. Sense bytes outlive their command, so they describe the
 * current outcome only while error is CheckCondition.
 */
#include "portmon/scsi_transport.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "portmon/bounds.h"
#include "portmon/device_list.h"

namespace luma::portmon {
namespace {

constexpr std::uint8_t kSenseKeyUnitAttention = 6;
constexpr DWORD kCommandTimeOutSeconds = 5000;
constexpr std::uint32_t kMaxTransferCap = 32768;

ScsiErrorClass ClassifyByPlatformError(DWORD platformError) {
    // These two count as NotReady so that WaitReady can leave the printer to a later poll until
    // the time-out instead of reporting a failure at once.
    return platformError == ERROR_NOT_READY || platformError == ERROR_DEVICE_NOT_CONNECTED
               ? ScsiErrorClass::NotReady
               : ScsiErrorClass::Failed;
}

// One pass-through of the request as it stands, classified.
BOOL PassThrough(ScsiTransport& transport, HANDLE device) {
    DWORD returned = 0;
    SCSI_PASS_THROUGH_DIRECT_REQUEST* request = transport.request.get();
    // A pass-through that fails leaves the status as it finds it: a repeat
    // must not find the status of the CHECK CONDITION it repeats.
    request->Header.ScsiStatus = 0;
    transport.platformError = ERROR_SUCCESS;
    const BOOL ok = DeviceIoControl(device, IOCTL_SCSI_PASS_THROUGH_DIRECT, request,
                                    sizeof *request, request, sizeof *request, &returned, nullptr);
    const DWORD platformError = ok ? ERROR_SUCCESS : GetLastError();
    const std::uint8_t status = request->Header.ScsiStatus;
    // The SCSI status counts even if the call itself failed: 0x02 is CHECK CONDITION, 0x08 is
    // BUSY. Another nonzero status with a successful call becomes Failed with platformError 0.
    if (ok && status == 0x00) {
        transport.error = ScsiErrorClass::Ok;
    } else if (status == 0x02) {
        transport.error = ScsiErrorClass::CheckCondition;
    } else if (status == 0x08) {
        transport.error = ScsiErrorClass::NotReady;
    } else {
        transport.error = ClassifyByPlatformError(platformError);
        transport.platformError = platformError;
    }
    return ok;
}

}  // namespace

// A new transport addresses port 0, path 0, target 0, whose key is 0; a search over all devices
// needs SelectNoDevice first, which makes the key -1.
ScsiTransport::ScsiTransport() : request(std::make_unique<SCSI_PASS_THROUGH_DIRECT_REQUEST>()) {
    std::memset(request.get(), 0, sizeof *request);
    ResetRequest(*this, 6);
}

void ResetRequest(ScsiTransport& transport, std::uint8_t cdbLength) {
    SCSI_PASS_THROUGH_DIRECT_REQUEST& request = *transport.request;
    std::memset(&request.Header, 0, sizeof request.Header);
    request.DataBuffer = nullptr;
    request.Header.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    request.Header.CdbLength = cdbLength;
    request.Header.SenseInfoLength = sizeof request.Sense;
    request.Header.TimeOutValue = kCommandTimeOutSeconds;
    request.Header.SenseInfoOffset = offsetof(SCSI_PASS_THROUGH_DIRECT_REQUEST, Sense);
}

bool SelectNextDevice(ScsiTransport& transport) {
    const std::int32_t current = transport.AddressKey();
    // One pass finds the smallest key above the current one, so the list may be in any order and
    // an address listed twice is visited once. Port 1, path 0, target 3 has key 65539 (0x10003),
    // which the shifts below take apart again. The limit itself is excluded.
    std::int32_t best = kAddressKeyLimit;
    for (const ScsiDevice& device : DeviceList()) {
        const std::int32_t key = ScsiAddressKey(device.portNumber, device.pathId, device.targetId);
        if (key > current && key < best) best = key;
    }
    if (best == kAddressKeyLimit) {
        transport.SelectNoDevice();
        return false;
    }
    transport.portNumber = static_cast<std::int16_t>((best >> 16) & 0xFF);
    transport.pathId = static_cast<std::int16_t>((best >> 8) & 0xFF);
    transport.targetId = static_cast<std::int16_t>(best & 0xFF);
    // The result is not needed here: if the device cannot be opened, maxTransfer is 0 and the next
    // command fails with NoDevice.
    QueryCapabilities(transport);
    return true;
}

bool QueryCapabilities(ScsiTransport& transport) {
    HANDLE device = OpenDeviceAt(transport.portNumber, transport.pathId, transport.targetId, false);
    if (!device) {
        transport.maxTransfer = 0;
        transport.error = ScsiErrorClass::NoDevice;
        return false;
    }
    IO_SCSI_CAPABILITIES caps{};
    DWORD returned = 0;
    if (!DeviceIoControl(device, IOCTL_SCSI_GET_CAPABILITIES, nullptr, 0, &caps, sizeof caps,
                         &returned, nullptr)) {
        transport.error = ScsiErrorClass::NoDevice;
        CloseDevice(device);
        return false;
    }
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    transport.alignmentMask = caps.AlignmentMask;
    // The product can exceed 32 bits. With 4096-byte pages and a larger MaximumTransferLength, 5
    // pages allow 20480 bytes; 17 pages allow 69632, which the cap brings down to 32768.
    const std::uint64_t byPages =
        static_cast<std::uint64_t>(system.dwPageSize) * caps.MaximumPhysicalPages;
    const std::uint64_t limit = std::min<std::uint64_t>(caps.MaximumTransferLength, byPages);
    transport.maxTransfer =
        static_cast<std::int32_t>(std::min<std::uint64_t>(limit, kMaxTransferCap));
    CloseDevice(device);
    return true;
}

bool ExecuteCommand(ScsiTransport& transport) {
    transport.platformError = ERROR_SUCCESS;
    if (transport.maxTransfer == 0) {
        transport.error = ScsiErrorClass::NoDevice;
        return false;
    }
    SCSI_PASS_THROUGH_DIRECT_REQUEST& request = *transport.request;
    request.Header.PathId = static_cast<UCHAR>(transport.pathId);
    request.Header.TargetId = static_cast<UCHAR>(transport.targetId);
    // A command without data goes out as data-in with length 0.
    request.Header.DataIn =
        transport.direction == TransferDirection::Out ? SCSI_IOCTL_DATA_OUT : SCSI_IOCTL_DATA_IN;
    request.Header.DataTransferLength = transport.dataLength;

    const std::uint32_t mask = transport.alignmentMask;
    std::unique_ptr<std::uint8_t[]> aligned;
    if (mask == 0) {
        request.DataBuffer = transport.data;
    } else {
        if (mask > kMaxAlignmentMask) {
            transport.error = ScsiErrorClass::Failed;
            return false;
        }
        aligned.reset(new (std::nothrow)
                          std::uint8_t[static_cast<std::size_t>(transport.dataLength) + mask]);
        if (!aligned) {
            transport.error = ScsiErrorClass::Failed;
            return false;
        }
        auto address = reinterpret_cast<std::uintptr_t>(aligned.get());
        // The mask is the alignment minus one, and as many extra bytes leave room to round up:
        // with mask 3, address 0x1001 becomes 0x1004.
        address = (address + mask) & ~static_cast<std::uintptr_t>(mask);
        request.DataBuffer = reinterpret_cast<void*>(address);
        // Copied for data-in too: where the device returns fewer bytes, the copy back gives the
        // caller its own bytes again, not uninitialised ones.
        if (transport.dataLength)
            std::memcpy(request.DataBuffer, transport.data, transport.dataLength);
    }

    HANDLE device = OpenDeviceAt(transport.portNumber, transport.pathId, transport.targetId, true);
    if (!device) {
        transport.platformError = GetLastError();
        transport.error = ScsiErrorClass::Failed;
        return false;
    }
    BOOL ok = PassThrough(transport, device);
    // A device reports UNIT ATTENTION after an event such as a reset and clears it by reporting,
    // so the same command is sent again. The error class is tested first because the sense bytes
    // may be from an earlier command.
    for (int repeat = 0;
         repeat < kUnitAttentionRepeats && transport.error == ScsiErrorClass::CheckCondition &&
         transport.SenseKey() == kSenseKeyUnitAttention;
         ++repeat)
        ok = PassThrough(transport, device);

    // Only a data-in phase brings bytes back; the source of a data-out phase
    // may be read-only (a table resource, a mapped job file).
    if (aligned && transport.dataLength && transport.direction == TransferDirection::In)
        std::memcpy(transport.data, request.DataBuffer, transport.dataLength);
    // The pointer must not outlive the aligned buffer, which is freed on return.
    request.DataBuffer = nullptr;
    CloseDevice(device);
    return ok != FALSE;
}

bool ExecuteSettled(ScsiTransport& transport, std::uint32_t compareLength) {
    if (!ExecuteCommand(transport)) return false;
    const std::uint32_t length = std::min(compareLength, transport.dataLength);
    auto bytes = [&] {
        const auto* begin = static_cast<const std::uint8_t*>(transport.data);
        return length ? std::vector<std::uint8_t>(begin, begin + length)
                      : std::vector<std::uint8_t>();
    };
    ScsiErrorClass error = transport.error;
    std::uint8_t senseKey = transport.SenseKey();
    std::uint16_t senseCode = transport.SenseCode();
    std::vector<std::uint8_t> seen = bytes();
    // Two equal outcomes in a row end the loop, so a command that gets through is sent at least
    // twice and at most eleven times. If nothing settles, the result is still true and the
    // transport holds the last outcome.
    for (int repeat = 0; repeat < 10; ++repeat) {
        Sleep(50);
        if (!ExecuteCommand(transport)) return false;
        std::vector<std::uint8_t> now = bytes();
        if (transport.error == error && transport.SenseKey() == senseKey &&
            transport.SenseCode() == senseCode && now == seen)
            break;
        error = transport.error;
        senseKey = transport.SenseKey();
        senseCode = transport.SenseCode();
        seen = std::move(now);
    }
    return true;
}

void LoadMaxTransferOverride(ScsiTransport& transport) {
    if (!transport.registryPath) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, transport.registryPath->c_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return;
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    // Just a four-byte value that fits a non-negative int32_t replaces maxTransfer; a missing
    // path, key or value leaves the limit as it is. The 32768 cap does not apply here.
    if (RegQueryValueExW(key, u"MaxTransferLength", nullptr, &type,
                         reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
        size == sizeof value && value <= 0x7FFFFFFFu)
        transport.maxTransfer = static_cast<std::int32_t>(value);
    RegCloseKey(key);
}

}  // namespace luma::portmon
