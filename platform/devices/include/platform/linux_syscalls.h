// The Linux system calls behind the real device backends (SCSI generic,
// usblp, ppdev), gathered behind one interface so that a test can stand in
// for the kernel: a fake /dev/sg that answers SG_IO, a socket pair in place
// of a printer's character device. Every call keeps the system's
// convention: -1 and errno on failure.
#pragma once

#include <poll.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace luma::devices {

class Syscalls {
  public:
    virtual ~Syscalls() = default;
    virtual int Open(const std::string& path, int flags);
    virtual int Close(int fd);
    virtual int Ioctl(int fd, unsigned long request, void* argument);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs);
    // Names in a folder ("sg0", "sg1"...), empty when it cannot be read.
    virtual std::vector<std::string> ListFolder(const std::string& folder);
    // The first line of a small text file (sysfs attributes), if readable.
    virtual std::optional<std::string> ReadLine(const std::string& path);
};

// The kernel's own calls.
std::shared_ptr<Syscalls> SystemCalls();

// An open descriptor that closes itself through the calls that opened it.
class Descriptor {
  public:
    Descriptor() = default;
    Descriptor(std::shared_ptr<Syscalls> calls, int fd) : calls_(std::move(calls)), fd_(fd) {}
    ~Descriptor() { Reset(); }
    Descriptor(Descriptor&& other) noexcept : calls_(std::move(other.calls_)), fd_(other.fd_) {
        other.fd_ = -1;
    }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            calls_ = std::move(other.calls_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0 && calls_) calls_->Close(fd_);
        fd_ = -1;
    }

  private:
    std::shared_ptr<Syscalls> calls_;
    int fd_ = -1;
};

}  // namespace luma::devices
