// SCSI generic: one SG_IO per command, the node opened for each command and
// closed after it, so that a printer that is switched off is seen at once.
#include <fcntl.h>
#include <linux/fs.h>
#include <scsi/sg.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/linux_devices.h"

namespace luma::devices {
namespace {

// Open refuses a node whose driver reports a lower number, because Execute talks to it through
// sg_io_hdr_t, the version 3 interface.
constexpr int kSgMinimumVersion = 30000;
// The command time-out the port monitor asks for: 5000 seconds.
constexpr unsigned kCommandTimeoutMs = 5000u * 1000u;
// In bytes. Open takes this when the queue, sysfs and the reserved buffer all give no limit.
constexpr std::uint32_t kFallbackTransfer = 65536;

// Host adapter outcomes (the kernel's DID_ codes) that mean the device is
// not there, and those that mean "try again".
constexpr unsigned short kDidNoConnect = 0x01, kDidBusBusy = 0x02, kDidTimeOut = 0x03,
                         kDidBadTarget = 0x04, kDidImmRetry = 0x0c, kDidRequeue = 0x0d;
// Driver outcomes (low four bits); DRIVER_SENSE (0x08) only says sense is there.
constexpr unsigned short kDriverBusy = 0x01, kDriverTimeout = 0x06, kDriverSense = 0x08;

// Serves both a failed open and a failed SG_IO in Execute. A code not listed, such as EIO, becomes
// ERROR_GEN_FAILURE.
DWORD ErrnoToPlatform(int error) {
    switch (error) {
        case ENODEV:
        case ENXIO:
        case ENOENT:
            return ERROR_DEVICE_NOT_CONNECTED;
        case EBUSY:
        case EAGAIN:
            return ERROR_NOT_READY;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case ENOMEM:
            return ERROR_OUTOFMEMORY;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Call this for a non-zero host status; 0 would fall to the default and turn success into
// ERROR_GEN_FAILURE. Example: 0x03 gives ERROR_NOT_READY, 0x07 gives ERROR_GEN_FAILURE.
DWORD HostStatusToPlatform(unsigned short host) {
    switch (host) {
        case kDidNoConnect:
        case kDidBadTarget:
            return ERROR_DEVICE_NOT_CONNECTED;
        case kDidBusBusy:
        case kDidTimeOut:
        case kDidImmRetry:
        case kDidRequeue:
            return ERROR_NOT_READY;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// Keeps std::stoul from throwing on text that is no number. The empty check is needed because
// all_of is true for an empty range.
bool IsDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The queue's limit in sysfs: /sys/class/scsi_generic/sgN/device/block/*/queue/max_sectors_kb
// exists for devices that also have a block node.
std::optional<std::uint32_t> SysfsMaxTransfer(Syscalls& calls, const std::string& path) {
    // "/dev/sg3" gives "sg3". Without a slash, npos + 1 wraps to 0 and the whole path is kept.
    const std::string node = path.substr(path.find_last_of('/') + 1);
    const std::string blockFolder = "/sys/class/scsi_generic/" + node + "/device/block";
    for (const std::string& block : calls.ListFolder(blockFolder)) {
        auto line = calls.ReadLine(blockFolder + "/" + block + "/queue/max_sectors_kb");
        // The file counts in KiB, so "120" becomes 122880 bytes. The first block entry with a
        // readable number decides.
        if (line && IsDigits(*line) && line->size() < 8)
            return static_cast<std::uint32_t>(std::stoul(*line) * 1024);
    }
    // No answer here sends Open on to the reserved buffer size.
    return std::nullopt;
}

}  // namespace

SgScsiDevice::SgScsiDevice(std::string path, std::shared_ptr<Syscalls> calls)
    : path_(std::move(path)), calls_(std::move(calls)) {}

// Probes the node once for version, address and transfer limit. The descriptor lasts for the
// probe, and the device keeps the path and the call table for later opens. A null result means
// that the node could not be opened or did not answer as SCSI generic.
std::shared_ptr<SgScsiDevice> SgScsiDevice::Open(const std::string& path,
                                                 std::shared_ptr<Syscalls> calls) {
    if (!calls) return nullptr;
    // O_NONBLOCK makes the open fail at once, instead of waiting, when another process holds the
    // node exclusively.
    Descriptor fd(calls, calls->Open(path, O_RDWR | O_NONBLOCK));
    if (!fd.Valid()) return nullptr;
    int version = 0;
    // A node of another kind refuses this request, so it is turned away here before its other
    // answers are used.
    if (calls->Ioctl(fd.Get(), SG_GET_VERSION_NUM, &version) < 0 || version < kSgMinimumVersion)
        return nullptr;
    sg_scsi_id id{};
    if (calls->Ioctl(fd.Get(), SG_GET_SCSI_ID, &id) < 0) return nullptr;

    auto device = std::make_shared<SgScsiDevice>(path, calls);
    device->address_ =
        ScsiAddress{static_cast<std::uint8_t>(id.host_no), static_cast<std::uint8_t>(id.channel),
                    static_cast<std::uint8_t>(id.scsi_id), static_cast<std::uint8_t>(id.lun)};
    device->peripheralType_ = id.scsi_type;

    // The request queue's limit, in bytes.
    int queueBytes = 0;
    std::optional<std::uint32_t> limit;
    // sg answers BLKSECTGET in bytes, whereas block nodes count sectors, so the value is taken
    // without conversion.
    if (calls->Ioctl(fd.Get(), BLKSECTGET, &queueBytes) == 0 && queueBytes > 0)
        limit = static_cast<std::uint32_t>(queueBytes);
    if (!limit) limit = SysfsMaxTransfer(*calls, path);
    if (!limit) {
        int reserved = 0;
        if (calls->Ioctl(fd.Get(), SG_GET_RESERVED_SIZE, &reserved) == 0 && reserved > 0)
            limit = static_cast<std::uint32_t>(reserved);
    }
    // For a limit of 65536 the page count below is 65536 / 4096 + 1 = 17, which is also the most
    // pages a buffer of that size can touch when it starts inside a page.
    device->capabilities_.maximumTransferLength = limit.value_or(kFallbackTransfer);
    // sg copies through its own kernel buffer, so the adapter's scatter list
    // never limits a command below the queue's limit: enough pages for it.
    device->capabilities_.maximumPhysicalPages =
        device->capabilities_.maximumTransferLength / 4096 + 1;
    device->capabilities_.alignmentMask = 0;
    return device;
}

// Tries a real open each time and sends no command, so true says that the node opens, not that the
// device is ready.
bool SgScsiDevice::Present() const {
    Descriptor fd(calls_, calls_->Open(path_, O_RDWR | O_NONBLOCK));
    return fd.Valid();
}

// Failures on the way to the device go into platformError and return early. The SCSI status, byte
// count and sense are filled in once the host and driver both report that the command got through.
ScsiOutcome SgScsiDevice::Execute(std::span<const std::uint8_t> cdb, ScsiDataDirection direction,
                                  std::span<std::uint8_t> data) {
    // One command at a time through this object; another object on the same node has its own
    // mutex.
    std::lock_guard lock(mutex_);
    ScsiOutcome outcome;
    // The upper bound is the size of the command array below, so the memcpy cannot overrun it.
    if (cdb.empty() || cdb.size() > 16) {
        outcome.platformError = ERROR_INVALID_PARAMETER;
        return outcome;
    }
    Descriptor fd(calls_, calls_->Open(path_, O_RDWR | O_NONBLOCK));
    if (!fd.Valid()) {
        outcome.platformError = ErrnoToPlatform(errno);
        return outcome;
    }
    std::uint8_t command[16]{};
    // The copy is needed because cmdp is a pointer to non-const bytes and the caller's cdb is
    // const.
    std::memcpy(command, cdb.data(), cdb.size());
    std::uint8_t sense[32]{};
    sg_io_hdr_t header{};
    header.interface_id = 'S';
    header.cmd_len = static_cast<unsigned char>(cdb.size());
    header.cmdp = command;
    header.mx_sb_len = sizeof sense;
    header.sbp = sense;
    header.timeout = kCommandTimeoutMs;
    switch (direction) {
        case ScsiDataDirection::None:
            header.dxfer_direction = SG_DXFER_NONE;
            break;
        case ScsiDataDirection::In:
            header.dxfer_direction = SG_DXFER_FROM_DEV;
            break;
        case ScsiDataDirection::Out:
            header.dxfer_direction = SG_DXFER_TO_DEV;
            break;
    }
    if (direction != ScsiDataDirection::None && !data.empty()) {
        header.dxfer_len = static_cast<unsigned>(data.size());
        header.dxferp = data.data();
    } else {
        // In or Out with an empty buffer also ends here; dxfer_len stays 0, so the byte count
        // comes out as 0.
        header.dxfer_direction = SG_DXFER_NONE;
    }
    if (calls_->Ioctl(fd.Get(), SG_IO, &header) < 0) {
        // errno is read while fd is still open, since the close on leaving could change it.
        outcome.platformError = ErrnoToPlatform(errno);
        return outcome;
    }
    // A successful SG_IO still leaves three results to check. The host comes first, then the
    // driver, because the SCSI status means little if the command never reached the device.
    if (header.host_status != 0) {
        outcome.platformError = HostStatusToPlatform(header.host_status);
        return outcome;
    }
    const unsigned short driver = header.driver_status & 0x0f;
    // kDriverSense is let through so that the check condition below can hand its sense data on.
    if (driver != 0 && driver != kDriverSense) {
        outcome.platformError = (driver == kDriverBusy || driver == kDriverTimeout)
                                    ? ERROR_NOT_READY
                                    : ERROR_GEN_FAILURE;
        return outcome;
    }
    outcome.scsiStatus = static_cast<std::uint8_t>(header.status & 0xfe);
    // resid is the part of the request that was not transferred: 36 asked with resid 4 gives 32.
    // The clamp keeps the unsigned subtraction from wrapping.
    const int resid = std::clamp(header.resid, 0, static_cast<int>(header.dxfer_len));
    outcome.bytesTransferred = header.dxfer_len - static_cast<unsigned>(resid);
    if (outcome.scsiStatus == kScsiStatusCheckCondition) {
        // Takes no more than the driver wrote and no more than kScsiSenseLength, so a longer sense
        // answer is cut.
        const std::size_t written = std::min<std::size_t>(header.sb_len_wr, kScsiSenseLength);
        std::memcpy(outcome.sense.data(), sense, written);
    }
    return outcome;
}

}  // namespace luma::devices
