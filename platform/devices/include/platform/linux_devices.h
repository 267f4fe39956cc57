// Real printers on Linux as device backends of the platform: an SCSI printer
// through SCSI generic (/dev/sg*), a USB printer through the usblp driver
// (/dev/usb/lp*), a parallel printer through ppdev (/dev/parport*). Each
// reaches the kernel only through a Syscalls, so that a test can answer in
// its place.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux_syscalls.h"
#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"

namespace luma::devices {

// An SCSI device behind /dev/sgN. Its address comes from SG_GET_SCSI_ID, the
// transfer limit from the device's request queue (BLKSECTGET on the sg node,
// else the queue's max_sectors_kb in sysfs, else the reserved buffer), and
// every command goes through SG_IO with its sense data passed back.
class SgScsiDevice : public ScsiDeviceBackend {
  public:
    // Null when the path cannot be opened or is no SCSI generic node.
    static std::shared_ptr<SgScsiDevice> Open(const std::string& path,
                                              std::shared_ptr<Syscalls> calls = SystemCalls());

    bool Present() const override;
    ScsiAddress Address() const override { return address_; }
    ScsiAdapterCapabilities Capabilities() const override { return capabilities_; }
    ScsiOutcome Execute(std::span<const std::uint8_t> cdb, ScsiDataDirection direction,
                        std::span<std::uint8_t> data) override;

    const std::string& Path() const { return path_; }
    // The SCSI peripheral type the kernel reports (3 for a processor device).
    int PeripheralType() const { return peripheralType_; }

    SgScsiDevice(std::string path, std::shared_ptr<Syscalls> calls);

  private:
    std::string path_;
    std::shared_ptr<Syscalls> calls_;
    ScsiAddress address_{};
    ScsiAdapterCapabilities capabilities_{};
    int peripheralType_ = -1;
    std::mutex mutex_;  // one command at a time per device
};

// A USB printer behind /dev/usb/lpN. Writes and reads never block for long:
// the port monitor above retries a write that took nothing and polls for
// status replies. The device ID is LPIOC_GET_DEVICE_ID's answer as it comes
// (two length bytes, then the text). USB has no IEEE 1284 negotiation.
class UsblpDevice : public ParallelDeviceBackend {
  public:
    static std::shared_ptr<UsblpDevice> Open(const std::string& path,
                                             std::shared_ptr<Syscalls> calls = SystemCalls());

    bool Present() const override;
    std::size_t Write(std::span<const std::uint8_t> data) override;
    std::size_t Read(std::span<std::uint8_t> data) override;
    std::optional<std::vector<std::uint8_t>> DeviceId() override;
    std::optional<Ieee1284Modes> Negotiate(Ieee1284Modes requested) override;

    const std::string& Path() const { return path_; }
    // How long one write or read waits for the printer (milliseconds).
    void SetWaitMs(int ms) { waitMs_ = ms; }

    UsblpDevice(std::string path, std::shared_ptr<Syscalls> calls, Descriptor fd);

  private:
    std::string path_;
    std::shared_ptr<Syscalls> calls_;
    Descriptor fd_;
    bool gone_ = false;
    int waitMs_ = 100;
    std::mutex mutex_;
};

// A parallel printer behind /dev/parportN through ppdev: the port claimed
// while the device is open, data written in the negotiated mode, status read
// in nibble mode (or ECP when negotiated), the device ID read by an IEEE 1284
// device-ID negotiation.
class PpdevDevice : public ParallelDeviceBackend {
  public:
    static std::shared_ptr<PpdevDevice> Open(const std::string& path,
                                             std::shared_ptr<Syscalls> calls = SystemCalls());
    ~PpdevDevice() override;

    bool Present() const override;
    std::size_t Write(std::span<const std::uint8_t> data) override;
    std::size_t Read(std::span<std::uint8_t> data) override;
    std::optional<std::vector<std::uint8_t>> DeviceId() override;
    std::optional<Ieee1284Modes> Negotiate(Ieee1284Modes requested) override;

    const std::string& Path() const { return path_; }

    PpdevDevice(std::string path, std::shared_ptr<Syscalls> calls, Descriptor fd);

  private:
    bool SetMode(int mode);

    std::string path_;
    std::shared_ptr<Syscalls> calls_;
    Descriptor fd_;
    bool gone_ = false;
    int mode_ = 0;  // IEEE1284_MODE_COMPAT
    std::mutex mutex_;
};

// What a scan of the machine's device nodes found.
struct LinuxDevice {
    enum Kind { Scsi, Usb, Parallel } kind;
    std::string path;         // /dev/sg3, /dev/usb/lp0, /dev/parport0
    std::u16string name;      // the platform name it is attached under
    std::string description;  // address, or the device ID's model
    std::shared_ptr<ScsiDeviceBackend> scsi;
    std::shared_ptr<ParallelDeviceBackend> parallel;
};

// Looks at /dev/sg*, /dev/usb/lp* and /dev/parport*. SCSI devices get the
// scanner names after the ones in use ("\\.\ScannerN"), USB printers the
// USB port names after the ones in use ("USB00N"), parallel ports "LPTn:"
// after the ones in use. Nodes that cannot be opened are left out.
std::vector<LinuxDevice> FindLinuxDevices(std::shared_ptr<Syscalls> calls = SystemCalls(),
                                          const std::string& devRoot = "/dev");
// Attaches what FindLinuxDevices found under its names.
void AttachLinuxDevices(const std::vector<LinuxDevice>& devices);

}  // namespace luma::devices
