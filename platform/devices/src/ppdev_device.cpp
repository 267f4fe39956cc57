// ppdev: the parallel port claimed for as long as the device is open. Writes
// and reads block at most the port's time-out (PPSETTIME), so a silent
// printer stalls a call, not the caller.
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux_devices.h"

namespace luma::devices {
namespace {

// In microseconds, a tenth of a second. It goes into tv_usec beside zero seconds, so it has to
// stay below 1,000,000.
constexpr long kPortTimeoutUs = 100 * 1000;
constexpr std::size_t kDeviceIdMax = 1024;

// These errors mark the device as gone for good; others, such as a time-out, only fail the one
// call.
bool DeviceGone(int error) { return error == ENODEV || error == ENXIO || error == ENOENT; }

}  // namespace

PpdevDevice::PpdevDevice(std::string path, std::shared_ptr<Syscalls> calls, Descriptor fd)
    : path_(std::move(path)),
      calls_(std::move(calls)),
      fd_(std::move(fd)),
      mode_(IEEE1284_MODE_COMPAT) {}

// The body runs before the members are destroyed, so the port is released while fd_ is still open;
// the descriptor then closes itself.
PpdevDevice::~PpdevDevice() {
    if (fd_.Valid() && !gone_) calls_->Ioctl(fd_.Get(), PPRELEASE, nullptr);
}

// The claim comes first because ppdev refuses negotiation and transfers on an unclaimed port. On a
// failed claim the Descriptor closes the node on return. The port is then asked for compatibility
// mode, which is where the constructor starts mode_.
std::shared_ptr<PpdevDevice> PpdevDevice::Open(const std::string& path,
                                               std::shared_ptr<Syscalls> calls) {
    if (!calls) return nullptr;
    Descriptor fd(calls, calls->Open(path, O_RDWR));
    if (!fd.Valid()) return nullptr;
    if (calls->Ioctl(fd.Get(), PPCLAIM, nullptr) < 0) return nullptr;
    timeval timeout{0, kPortTimeoutUs};
    calls->Ioctl(fd.Get(), PPSETTIME, &timeout);
    int compat = IEEE1284_MODE_COMPAT;
    calls->Ioctl(fd.Get(), PPNEGOT, &compat);
    return std::make_shared<PpdevDevice>(path, std::move(calls), std::move(fd));
}

bool PpdevDevice::Present() const { return fd_.Valid() && !gone_; }

// The caller holds mutex_. When the port is already in the wanted mode no ioctl is made, so
// calling this before every transfer costs nothing.
bool PpdevDevice::SetMode(int mode) {
    if (mode == mode_) return true;
    int wanted = mode;
    if (calls_->Ioctl(fd_.Get(), PPNEGOT, &wanted) < 0) {
        if (DeviceGone(errno)) gone_ = true;
        // A failed negotiation leaves the port in compatibility mode.
        mode_ = IEEE1284_MODE_COMPAT;
        return false;
    }
    mode_ = mode;
    return true;
}

// The count may be less than data.size(), and the caller has to offer the rest again. 0 stands for
// a stall as well as an error; Present tells whether the device has gone.
std::size_t PpdevDevice::Write(std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (!Present() || data.empty()) return 0;
    // The forward channel: compatibility mode unless ECP was negotiated.
    if (mode_ != IEEE1284_MODE_ECP && !SetMode(IEEE1284_MODE_COMPAT)) return 0;
    ssize_t n = calls_->Write(fd_.Get(), data.data(), data.size());
    if (n < 0) {
        if (DeviceGone(errno)) gone_ = true;
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::size_t PpdevDevice::Read(std::span<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (!Present() || data.empty()) return 0;
    // The reverse channel: ECP when negotiated, else nibble mode and back.
    const bool ecp = mode_ == IEEE1284_MODE_ECP;
    if (!ecp && !SetMode(IEEE1284_MODE_NIBBLE)) return 0;
    ssize_t n = calls_->Read(fd_.Get(), data.data(), data.size());
    // Saved at once, since the ioctl that switches the mode back may overwrite errno before it is
    // examined.
    const int error = errno;
    if (!ecp) SetMode(IEEE1284_MODE_COMPAT);
    if (n < 0) {
        if (DeviceGone(error)) gone_ = true;
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::optional<std::vector<std::uint8_t>> PpdevDevice::DeviceId() {
    std::lock_guard lock(mutex_);
    if (!Present()) return std::nullopt;
    const int previous = mode_;
    if (!SetMode(IEEE1284_MODE_NIBBLE | IEEE1284_DEVICEID)) return std::nullopt;
    std::vector<std::uint8_t> id(kDeviceIdMax, 0);
    std::size_t have = 0, wanted = 2;
    // The first two bytes give the length, which counts them too.
    while (have < wanted) {
        // The ID may arrive in pieces. After two bytes wanted grows once to the announced length:
        // 0x01 0x2C asks for 300 in all, 5000 is cut to the 1024 of the buffer, and 0 is raised to
        // 2, which ends the loop. A time-out or error keeps what has come so far.
        ssize_t n = calls_->Read(fd_.Get(), id.data() + have, wanted - have);
        if (n <= 0) break;
        have += static_cast<std::size_t>(n);
        if (have == 2 && wanted == 2)
            wanted = std::clamp<std::size_t>((std::size_t{id[0]} << 8) | id[1], 2, id.size());
    }
    // Goes back to ECP if that was negotiated before, otherwise to compatibility mode, so the
    // device ID mode does not outlast this call.
    SetMode(previous == IEEE1284_MODE_ECP ? IEEE1284_MODE_ECP : IEEE1284_MODE_COMPAT);
    if (have < 2 || wanted < 2) return std::nullopt;
    // If 300 bytes were announced and 258 came, the ID shrinks to 258 and its length bytes become
    // 0x01 0x02, so readers that trust the length stay inside the vector.
    id.resize(have);
    // What arrived, with the length bytes saying so.
    id[0] = static_cast<std::uint8_t>(have >> 8);
    id[1] = static_cast<std::uint8_t>(have & 0xff);
    return id;
}

std::optional<Ieee1284Modes> PpdevDevice::Negotiate(Ieee1284Modes requested) {
    std::lock_guard lock(mutex_);
    if (!Present()) return std::nullopt;
    // One ECP bit in either mask is enough to choose ECP, and the other bits are dropped: a read
    // mask of 0x0104 comes back as 0x0100.
    if ((requested.readMask & kIeee1284EcpMask) || (requested.writeMask & kIeee1284EcpMask)) {
        if (!SetMode(IEEE1284_MODE_ECP)) return std::nullopt;
        return Ieee1284Modes{static_cast<std::uint16_t>(requested.readMask & kIeee1284EcpMask),
                             static_cast<std::uint16_t>(requested.writeMask & kIeee1284EcpMask)};
    }
    // Without ECP, reading can only be nibble and writing only Centronics. Read 0x0004 with write
    // 0x0001 is settled unchanged; the two swapped leave both masks empty and fail. The port
    // itself rests in compatibility mode, as Read enters nibble mode for each call.
    Ieee1284Modes settled{static_cast<std::uint16_t>(requested.readMask & kIeee1284Nibble),
                          static_cast<std::uint16_t>(requested.writeMask & kIeee1284Centronics)};
    if (!settled.readMask && !settled.writeMask) return std::nullopt;
    if (!SetMode(IEEE1284_MODE_COMPAT)) return std::nullopt;
    return settled;
}

}  // namespace luma::devices
