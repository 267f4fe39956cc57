/*
 * Opens SCSI devices by name and answers address, capability and pass-through requests on them.
 * CreateFileW finds a backend and stores it with the requested access in one process-wide table,
 * whose token becomes the handle. DeviceIoControl looks that token up again, checks that the
 * device is still present and dispatches on the control code. CloseScsiDeviceHandle drops the
 * entry. GetSystemInfo uses none of this state and reports fixed values.
 */
#include "platform/scsi_device.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>

#include "platform/error.h"
#include "platform/scsi_backend.h"
#include "scsi_device_handles.h"

namespace luma::devices {
namespace {

struct OpenDevice {
    std::shared_ptr<ScsiDeviceBackend> device;
    DWORD access = 0;
};

// Handles are opaque tokens: a stale or foreign value is looked up, never
// dereferenced.
class HandleTable {
public:
    // The lock covers the counter as well as the map, so threads opening at the same time get
    // different tokens. The counter only grows: the first token is 0x5C5100000000, the second
    // 0x5C5100000010, and a closed one is not given out again.
    HANDLE Add(OpenDevice device) {
        std::lock_guard lock(mutex_);
        auto* token = reinterpret_cast<HANDLE>(next_);
        next_ += 16;
        open_.emplace(token, std::move(device));
        return token;
    }
    // Copies the entry out under the lock. The caller's shared_ptr then keeps the backend alive
    // even when another thread closes the handle during a request.
    bool Find(HANDLE handle, OpenDevice& out) const {
        std::lock_guard lock(mutex_);
        auto it = open_.find(handle);
        if (it == open_.end()) return false;
        out = it->second;
        return true;
    }
    bool Remove(HANDLE handle) {
        std::lock_guard lock(mutex_);
        return open_.erase(handle) != 0;
    }

private:
    mutable std::mutex mutex_;
    // A range no allocator hands out in user space, so tokens never alias an object.
    ULONG_PTR next_ = 0x5C5100000000ull;
    std::unordered_map<HANDLE, OpenDevice> open_;
};

// Built on first use, which C++ guarantees to happen once even with several threads.
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// Runs one command on a private copy of the request block. The payload moves straight through
// request.DataBuffer; outBuffer receives only the updated block, and stays untouched when the call
// fails.
BOOL PassThrough(const OpenDevice& open, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer, DWORD outSize,
                 LPDWORD returned) {
    constexpr DWORD kSize = sizeof(SCSI_PASS_THROUGH_DIRECT_REQUEST);
    if (!inBuffer || inSize < kSize || !outBuffer || outSize < kSize) return Fail(ERROR_INVALID_PARAMETER);
    // Both rights are needed whatever the command does: a handle opened with GENERIC_READ alone is
    // refused even for a read.
    if ((open.access & (GENERIC_READ | GENERIC_WRITE)) != (GENERIC_READ | GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    SCSI_PASS_THROUGH_DIRECT_REQUEST request;
    std::memcpy(&request, inBuffer, kSize);
    SCSI_PASS_THROUGH_DIRECT& header = request.Header;
    // CdbLength sizes the span over header.Cdb below, so it must be 1 to 16 here.
    if (header.Length != sizeof(SCSI_PASS_THROUGH_DIRECT) || header.CdbLength == 0 || header.CdbLength > 16)
        return Fail(ERROR_INVALID_PARAMETER);
    if (header.DataTransferLength != 0 && request.DataBuffer == nullptr) return Fail(ERROR_INVALID_PARAMETER);

    ScsiDataDirection direction = ScsiDataDirection::None;
    // A zero length means no data phase, whatever DataIn says. Otherwise each value except
    // SCSI_IOCTL_DATA_OUT counts as a read.
    if (header.DataTransferLength != 0)
        direction = header.DataIn == SCSI_IOCTL_DATA_OUT ? ScsiDataDirection::Out : ScsiDataDirection::In;
    std::span<std::uint8_t> data;
    if (direction != ScsiDataDirection::None)
        data = {static_cast<std::uint8_t*>(request.DataBuffer), header.DataTransferLength};

    ScsiOutcome outcome = open.device->Execute({header.Cdb, header.CdbLength}, direction, data);
    // Only a platform error fails the call. A bad SCSI status still returns TRUE, so callers must
    // look at ScsiStatus too.
    if (outcome.platformError != 0) return Fail(outcome.platformError);

    header.ScsiStatus = outcome.scsiStatus;
    // Reads report what arrived, capped at the request: of 512 bytes asked, 36 received gives 36,
    // and a reported 600 gives 512. Writes keep the requested length.
    if (direction == ScsiDataDirection::In)
        header.DataTransferLength = std::min<std::uint32_t>(outcome.bytesTransferred, header.DataTransferLength);
    if (outcome.scsiStatus == kScsiStatusCheckCondition) {
        // Sense goes where the caller pointed, as far as its block reaches.
        const std::size_t length = std::min<std::size_t>(header.SenseInfoLength, kScsiSenseLength);
        const std::size_t offset = header.SenseInfoOffset;
        // The offset counts from the start of the request block. Sense that would not fit is left
        // out whole, and the call still succeeds.
        if (offset + length <= kScsiRequestBlockBytes)
            std::memcpy(reinterpret_cast<std::uint8_t*>(&request) + offset, outcome.sense.data(), length);
    }
    std::memcpy(outBuffer, &request, kSize);
    if (returned) *returned = kSize;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

namespace detail {
bool CloseScsiDeviceHandle(HANDLE handle) { return Handles().Remove(handle); }
}  // namespace detail

}  // namespace luma::devices

using namespace luma::devices;

LUMA_API HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                            DWORD creation, DWORD /*flags*/, HANDLE /*templateFile*/) {
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::shared_ptr<ScsiDeviceBackend> device = FindScsiDevice(std::u16string(fileName));
    if (!device || !device->Present()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Tested after the lookup, so an unknown name gives ERROR_FILE_NOT_FOUND whatever the creation
    // mode is.
    if (creation != OPEN_EXISTING) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return Handles().Add(OpenDevice{std::move(device), access});
}

LUMA_API BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                              DWORD outSize, LPDWORD returned, LPOVERLAPPED /*overlapped*/) {
    OpenDevice open;
    if (!Handles().Find(handle, open)) return Fail(ERROR_INVALID_HANDLE);
    // Cleared before the remaining checks, so a later failure reports zero bytes; an unknown
    // handle leaves it as it was.
    if (returned) *returned = 0;
    // A device that went away while open answers nothing more.
    if (!open.device->Present()) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    switch (code) {
    case IOCTL_SCSI_GET_ADDRESS: {
        if (!outBuffer || outSize < sizeof(SCSI_ADDRESS)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        const ScsiAddress address = open.device->Address();
        SCSI_ADDRESS out{sizeof(SCSI_ADDRESS), address.portNumber, address.pathId, address.targetId, address.lun};
        std::memcpy(outBuffer, &out, sizeof out);
        if (returned) *returned = sizeof out;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    case IOCTL_SCSI_GET_CAPABILITIES: {
        if (!outBuffer || outSize < sizeof(IO_SCSI_CAPABILITIES)) return Fail(ERROR_INSUFFICIENT_BUFFER);
        const ScsiAdapterCapabilities caps = open.device->Capabilities();
        IO_SCSI_CAPABILITIES out{};
        out.Length = sizeof out;
        out.MaximumTransferLength = caps.maximumTransferLength;
        out.MaximumPhysicalPages = caps.maximumPhysicalPages;
        out.AlignmentMask = caps.alignmentMask;
        std::memcpy(outBuffer, &out, sizeof out);
        if (returned) *returned = sizeof out;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    case IOCTL_SCSI_PASS_THROUGH_DIRECT:
        return PassThrough(open, inBuffer, inSize, outBuffer, outSize, returned);
    default:
        return Fail(ERROR_INVALID_PARAMETER);
    }
}

LUMA_API void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    *info = SYSTEM_INFO{};
    info->dwPageSize = 4096;
    info->dwNumberOfProcessors = 1;
    info->dwAllocationGranularity = 65536;
}
