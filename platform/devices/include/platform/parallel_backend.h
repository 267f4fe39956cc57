// The device behind an LPT or USB printer port: what the system's port
// monitor writes to, reads from and queries. A backend is a simulated printer
// today and may be usblp or ppdev later; the platform only routes to it by
// port name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace luma::devices {

// IEEE 1284 mode bits of the parallel class driver's negotiation mask.
inline constexpr std::uint16_t kIeee1284Centronics = 0x0001;  // compatibility
inline constexpr std::uint16_t kIeee1284Nibble = 0x0004;
inline constexpr std::uint16_t kIeee1284EcpMask = 0x0700;  // the ECP modes

struct Ieee1284Modes {
    std::uint16_t readMask = 0;
    std::uint16_t writeMask = 0;
};

class ParallelDeviceBackend {
  public:
    virtual ~ParallelDeviceBackend() = default;

    // False makes the port monitor's OpenPort fail (no printer on the cable).
    virtual bool Present() const { return true; }

    // Takes what the printer accepts now: all, part, or 0 when it stalls.
    virtual std::size_t Write(std::span<const std::uint8_t> data) = 0;

    // Gives what the printer has to say, at most data.size() bytes; 0 = nothing.
    virtual std::size_t Read(std::span<std::uint8_t> data) = 0;

    // The IEEE 1284 device ID as IOCTL_PAR_QUERY_DEVICE_ID returns it: a
    // 2-byte big-endian length (which counts itself) and the text. Empty when
    // the printer gives none.
    virtual std::optional<std::vector<std::uint8_t>> DeviceId() = 0;

    // IEEE 1284 negotiation: the modes the printer settled on (each mask a
    // subset of the requested one), or empty when negotiation failed.
    virtual std::optional<Ieee1284Modes> Negotiate(Ieee1284Modes requested) = 0;
};

// Devices by port name ("USB001", "LPT1:"). Names compare without regard to
// ASCII case. Attaching under a name that is taken replaces the earlier device.
void AttachParallelDevice(std::u16string portName, std::shared_ptr<ParallelDeviceBackend> device);
bool DetachParallelDevice(const std::u16string& portName);
std::shared_ptr<ParallelDeviceBackend> FindParallelDevice(const std::u16string& portName);
std::vector<std::u16string> ParallelDevicePortNames();
void DetachAllParallelDevices();

}  // namespace luma::devices
