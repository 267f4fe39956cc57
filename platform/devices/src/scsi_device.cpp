/*
 * Turns an attached SCSI backend into a handle and answers control codes on it. OpenDeviceName
 * looks the name up once and stores the backend with the requested access in an OpenDevice;
 * DeviceIoControl finds that object by its handle, checks that the device is still present, and
 * answers itself or goes on to PassThrough. The handle shares ownership of the backend, so
 * detaching or replacing the name leaves open handles on the old device. Failures in these calls
 * leave their reason in the last error, and success resets it.
 */
#include "platform/scsi_device.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
#include <string>

#include "platform/error.h"
#include "platform/scsi_backend.h"
#include "platform/services/device_open.h"
#include "platform/services/kernel_object.h"

namespace luma::devices {
namespace {

// An open device name: a kernel object, so that CloseHandle closes it.
struct OpenDevice : luma::kernel::KernelObject {
    std::shared_ptr<ScsiDeviceBackend> device;
    // The rights asked for at opening. Only the pass-through tests them, so a handle opened for
    // reading alone can still query address and capabilities.
    DWORD access = 0;
};

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

BOOL PassThrough(const OpenDevice& open, LPVOID inBuffer, DWORD inSize, LPVOID outBuffer,
                 DWORD outSize, LPDWORD returned) {
    // The whole structure with the buffer's address, not just the 68-byte block: both buffers must
    // be at least this large.
    constexpr DWORD kSize = sizeof(SCSI_PASS_THROUGH_DIRECT_REQUEST);
    if (!inBuffer || inSize < kSize || !outBuffer || outSize < kSize)
        return Fail(ERROR_INVALID_PARAMETER);
    if ((open.access & (GENERIC_READ | GENERIC_WRITE)) != (GENERIC_READ | GENERIC_WRITE))
        return Fail(ERROR_ACCESS_DENIED);
    // Work happens on a local copy, so the caller may pass one buffer as input and output, its
    // alignment does not matter, and a failed call leaves the output untouched.
    SCSI_PASS_THROUGH_DIRECT_REQUEST request;
    std::memcpy(&request, inBuffer, kSize);
    SCSI_PASS_THROUGH_DIRECT& header = request.Header;
    // The upper limit is the size of the Cdb array, from which the command span is built below.
    if (header.Length != sizeof(SCSI_PASS_THROUGH_DIRECT) || header.CdbLength == 0 ||
        header.CdbLength > 16)
        return Fail(ERROR_INVALID_PARAMETER);
    if (header.DataTransferLength != 0 && request.DataBuffer == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);

    // A length of zero means no data phase, whatever DataIn says. Otherwise every value but
    // SCSI_IOCTL_DATA_OUT, including SCSI_IOCTL_DATA_UNSPECIFIED, is taken as device to host.
    ScsiDataDirection direction = ScsiDataDirection::None;
    if (header.DataTransferLength != 0)
        direction =
            header.DataIn == SCSI_IOCTL_DATA_OUT ? ScsiDataDirection::Out : ScsiDataDirection::In;
    std::span<std::uint8_t> data;
    if (direction != ScsiDataDirection::None)
        data = {static_cast<std::uint8_t*>(request.DataBuffer), header.DataTransferLength};

    // The backend works directly on the caller's data buffer; only the request block is copied
    // back afterwards.
    ScsiOutcome outcome = open.device->Execute({header.Cdb, header.CdbLength}, direction, data);
    if (outcome.platformError != 0) return Fail(outcome.platformError);

    // A command the device rejects still makes the call succeed: TRUE means that an answer
    // arrived, and the caller has to look at ScsiStatus.
    header.ScsiStatus = outcome.scsiStatus;
    // Reports what came in, never more than was asked for: 36 bytes on a request for 96 give 36.
    // For other directions the field keeps the caller's value.
    if (direction == ScsiDataDirection::In)
        header.DataTransferLength =
            std::min<std::uint32_t>(outcome.bytesTransferred, header.DataTransferLength);
    if (outcome.scsiStatus == kScsiStatusCheckCondition) {
        // Sense goes where the caller pointed, as far as its block reaches.
        const std::size_t length = std::min<std::size_t>(header.SenseInfoLength, kScsiSenseLength);
        const std::size_t offset = header.SenseInfoOffset;
        // With 16 bytes of sense, offset 48 ends at 64 and is copied; offset 56 would end at 72,
        // past the 68-byte block, and the sense is left out so that the buffer's address behind
        // the block is not overwritten. The sum is made in size_t, where a large 32-bit offset
        // cannot wrap.
        if (offset + length <= kScsiRequestBlockBytes)
            std::memcpy(reinterpret_cast<std::uint8_t*>(&request) + offset, outcome.sense.data(),
                        length);
    }
    std::memcpy(outBuffer, &request, kSize);
    if (returned) *returned = kSize;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

}  // namespace

}  // namespace luma::devices

using namespace luma::devices;

// A name with the "\\.\" prefix counts even when nothing is attached, so that opening it fails as
// a missing device. A name such as "LPT1:" counts only while a SCSI backend holds it.
bool luma::devices::IsDeviceName(const std::u16string& name) {
    return name.rfind(u"\\\\.\\", 0) == 0 || FindScsiDevice(name) != nullptr;
}

HANDLE luma::devices::OpenDeviceName(LPCWSTR fileName, DWORD access, DWORD creation) {
    // fileName must not be null, as the string is built from it unchecked.
    std::shared_ptr<ScsiDeviceBackend> device = FindScsiDevice(std::u16string(fileName));
    // Tested before the creation mode, so a missing device gives ERROR_FILE_NOT_FOUND whatever
    // mode was asked for.
    if (!device || !device->Present()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (creation != OPEN_EXISTING) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    auto open = std::make_shared<OpenDevice>();
    open->device = std::move(device);
    open->access = access;
    SetLastError(ERROR_SUCCESS);
    return luma::kernel::AddHandle(std::move(open));
}

LUMA_API BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID inBuffer, DWORD inSize,
                              LPVOID outBuffer, DWORD outSize, LPDWORD returned,
                              LPOVERLAPPED /*overlapped*/) {
    // The shared pointer keeps the open device alive to the end of this call, even if another
    // thread closes the handle.
    std::shared_ptr<OpenDevice> found = luma::kernel::FindHandleAs<OpenDevice>(handle);
    if (!found) return Fail(ERROR_INVALID_HANDLE);
    const OpenDevice& open = *found;
    // Cleared first, so each failure below reports zero bytes.
    if (returned) *returned = 0;
    // A device that went away while open answers nothing more.
    if (!open.device->Present()) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    switch (code) {
        case IOCTL_SCSI_GET_ADDRESS: {
            if (!outBuffer || outSize < sizeof(SCSI_ADDRESS))
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            const ScsiAddress address = open.device->Address();
            SCSI_ADDRESS out{sizeof(SCSI_ADDRESS), address.portNumber, address.pathId,
                             address.targetId, address.lun};
            std::memcpy(outBuffer, &out, sizeof out);
            if (returned) *returned = sizeof out;
            SetLastError(ERROR_SUCCESS);
            return TRUE;
        }
        case IOCTL_SCSI_GET_CAPABILITIES: {
            if (!outBuffer || outSize < sizeof(IO_SCSI_CAPABILITIES))
                return Fail(ERROR_INSUFFICIENT_BUFFER);
            const ScsiAdapterCapabilities caps = open.device->Capabilities();
            // Zeroed so that the fields with no counterpart in the backend's capabilities, the
            // asynchronous events and the three flags, read as 0.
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

// Reports fixed values: one processor and an allocation granularity of 65536, which is 16 pages of
// 4096. The remaining fields stay zero, and a null pointer is ignored.
LUMA_API void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    *info = SYSTEM_INFO{};
    info->dwPageSize = 4096;
    info->dwNumberOfProcessors = 1;
    info->dwAllocationGranularity = 65536;
}
