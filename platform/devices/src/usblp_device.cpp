// usblp: the kernel's USB printer class driver. Its node is opened once,
// non-blocking; a printer that is unplugged answers ENODEV from then on.
#include <fcntl.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>

#include "platform/linux_devices.h"

namespace luma::devices {
namespace {

// usblp's own request for the IEEE 1284 device ID (its length in the size field).
constexpr unsigned kIocnrGetDeviceId = 1;
constexpr std::size_t kDeviceIdMax = 1024;
constexpr unsigned long LpiocGetDeviceId(std::size_t length) {
    return _IOC(_IOC_READ, 'P', kIocnrGetDeviceId, length);
}

bool DeviceGone(int error) {
    return error == ENODEV || error == ENXIO || error == EIO || error == ENOENT;
}

}  // namespace

UsblpDevice::UsblpDevice(std::string path, std::shared_ptr<Syscalls> calls, Descriptor fd)
    : path_(std::move(path)), calls_(std::move(calls)), fd_(std::move(fd)) {}

std::shared_ptr<UsblpDevice> UsblpDevice::Open(const std::string& path,
                                               std::shared_ptr<Syscalls> calls) {
    if (!calls) return nullptr;
    Descriptor fd(calls, calls->Open(path, O_RDWR | O_NONBLOCK));
    if (!fd.Valid()) return nullptr;
    return std::make_shared<UsblpDevice>(path, std::move(calls), std::move(fd));
}

bool UsblpDevice::Present() const { return fd_.Valid() && !gone_; }

std::size_t UsblpDevice::Write(std::span<const std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (!Present() || data.empty()) return 0;
    pollfd ready{fd_.Get(), POLLOUT, 0};
    if (calls_->Poll(&ready, 1, waitMs_) <= 0) return 0;
    if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        gone_ = true;
        return 0;
    }
    ssize_t n = calls_->Write(fd_.Get(), data.data(), data.size());
    if (n < 0) {
        if (DeviceGone(errno)) gone_ = true;
        return 0;
    }
    return static_cast<std::size_t>(n);
}

std::size_t UsblpDevice::Read(std::span<std::uint8_t> data) {
    std::lock_guard lock(mutex_);
    if (!Present() || data.empty()) return 0;
    pollfd ready{fd_.Get(), POLLIN, 0};
    if (calls_->Poll(&ready, 1, waitMs_) <= 0) return 0;
    if ((ready.revents & POLLIN) == 0) {
        if (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) gone_ = true;
        return 0;
    }
    ssize_t n = calls_->Read(fd_.Get(), data.data(), data.size());
    if (n < 0) {
        if (DeviceGone(errno)) gone_ = true;
        return 0;
    }
    // The end of the stream with a hang-up: the other side is gone.
    if (n == 0 && (ready.revents & POLLHUP)) gone_ = true;
    return static_cast<std::size_t>(n);
}

std::optional<std::vector<std::uint8_t>> UsblpDevice::DeviceId() {
    std::lock_guard lock(mutex_);
    if (!Present()) return std::nullopt;
    std::vector<std::uint8_t> id(kDeviceIdMax, 0);
    if (calls_->Ioctl(fd_.Get(), LpiocGetDeviceId(id.size()), id.data()) < 0) {
        if (DeviceGone(errno)) gone_ = true;
        return std::nullopt;
    }
    // The two big-endian length bytes count themselves; the driver's buffer bounds them.
    const std::size_t length = std::min<std::size_t>((std::size_t{id[0]} << 8) | id[1], id.size());
    if (length < 2) return std::nullopt;
    id.resize(length);
    return id;
}

std::optional<Ieee1284Modes> UsblpDevice::Negotiate(Ieee1284Modes) { return std::nullopt; }

}  // namespace luma::devices
