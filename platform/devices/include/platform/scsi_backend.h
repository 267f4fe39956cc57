// The device behind a SCSI name: what CreateFileW and DeviceIoControl of the
// SCSI pass-through reach. A backend is a simulated printer today and may be a
// SCSI generic device later; the platform only routes to it by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/types.h"

namespace luma::devices {

// The address the device answers IOCTL_SCSI_GET_ADDRESS with.
struct ScsiAddress {
    std::uint8_t portNumber = 0;
    std::uint8_t pathId = 0;
    std::uint8_t targetId = 0;
    std::uint8_t lun = 0;
};

// What its adapter answers IOCTL_SCSI_GET_CAPABILITIES with.
struct ScsiAdapterCapabilities {
    std::uint32_t maximumTransferLength = 65536;
    std::uint32_t maximumPhysicalPages = 17;
    std::uint32_t alignmentMask = 0;
};

enum class ScsiDataDirection : std::uint8_t {
    None,  // no data phase
    In,    // device to host
    Out,   // host to device
};

inline constexpr std::uint8_t kScsiStatusGood = 0x00;
inline constexpr std::uint8_t kScsiStatusCheckCondition = 0x02;
inline constexpr std::uint8_t kScsiStatusBusy = 0x08;

inline constexpr std::size_t kScsiSenseLength = 16;

// The outcome of one command. A non-zero platformError means the command did
// not complete on the bus (the pass-through call fails with that code, for
// example ERROR_NOT_READY or ERROR_DEVICE_NOT_CONNECTED for a device that has
// gone); otherwise scsiStatus is the device's answer, and on CHECK CONDITION
// sense holds fixed-format sense data.
struct ScsiOutcome {
    DWORD platformError = 0;
    std::uint8_t scsiStatus = kScsiStatusGood;
    std::uint32_t bytesTransferred = 0;
    std::array<std::uint8_t, kScsiSenseLength> sense{};
};

class ScsiDeviceBackend {
  public:
    virtual ~ScsiDeviceBackend() = default;

    // False makes CreateFileW on the device's name fail (a device that is not
    // there, or has gone away between two commands).
    virtual bool Present() const { return true; }

    virtual ScsiAddress Address() const = 0;
    virtual ScsiAdapterCapabilities Capabilities() const = 0;

    // Runs one command block. For direction In the device fills at most
    // data.size() bytes; for Out it reads data; for None data is empty.
    // Called from whatever thread holds the device open; backends serialise
    // themselves.
    virtual ScsiOutcome Execute(std::span<const std::uint8_t> cdb, ScsiDataDirection direction,
                                std::span<std::uint8_t> data) = 0;
};

// Devices by the names the system gives them ("\\.\Scanner0", "LPT1:").
// Names compare without regard to ASCII case, as the platform's device names
// do. Attaching under a name that is taken replaces the earlier device.
void AttachScsiDevice(std::u16string name, std::shared_ptr<ScsiDeviceBackend> device);
bool DetachScsiDevice(const std::u16string& name);
std::shared_ptr<ScsiDeviceBackend> FindScsiDevice(const std::u16string& name);
std::vector<std::u16string> ScsiDeviceNames();
void DetachAllScsiDevices();

}  // namespace luma::devices
