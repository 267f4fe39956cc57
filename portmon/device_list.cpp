/*
 * Finds SCSI devices by opening numbered names, asks each for its address and keeps one entry per
 * address in a process-wide list. DiscoverDevices empties and refills that list; FindDevice and
 * OpenDeviceAt only read it, so they find nothing until a discovery has run. Opening by address
 * goes back through the stored name.
 */
#include "portmon/device_list.h"

#include <string>

#include "platform/handle.h"
#include "platform/scsi_device.h"

namespace luma::portmon {
namespace {

// Numbered(u"LPT", 1, u":") gives "LPT1:". The digits are ASCII, so widening them one by one is
// enough.
std::u16string Numbered(const char16_t* prefix, int index, const char16_t* suffix) {
    std::u16string name = prefix;
    for (char c : std::to_string(index)) name.push_back(static_cast<char16_t>(c));
    return name + suffix;
}

HANDLE OpenForQuery(const std::u16string& name) {
    return CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

// The address is the identity, not the name: a second name for a known address replaces the first
// and adds no entry.
void Record(const std::u16string& name, const SCSI_ADDRESS& address) {
    const auto port = static_cast<std::int16_t>(address.PortNumber);
    const auto path = static_cast<std::int16_t>(address.PathId);
    const auto target = static_cast<std::int16_t>(address.TargetId);
    for (ScsiDevice& device : DeviceList()) {
        if (device.portNumber == port && device.pathId == path && device.targetId == target) {
            device.name = name;
            return;
        }
    }
    DeviceList().push_back(ScsiDevice{name, port, path, target});
}

void ProbeFamily(const char16_t* prefix, int firstIndex, const char16_t* suffix) {
    for (int index = firstIndex;; ++index) {
        const std::u16string name = Numbered(prefix, index, suffix);
        HANDLE device = OpenForQuery(name);
        // This is the loop's only way out. With Scanner0 and Scanner2 present but no Scanner1,
        // Scanner2 is not reached.
        if (device == INVALID_HANDLE_VALUE) return;
        SCSI_ADDRESS address{};
        DWORD returned = 0;
        // A name that opens but gives no SCSI address is left out, and the probing goes on with
        // the next index.
        if (DeviceIoControl(device, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &address, sizeof address,
                            &returned, nullptr))
            Record(name, address);
        CloseDevice(device);
    }
}

}  // namespace

std::vector<ScsiDevice>& DeviceList() {
    static std::vector<ScsiDevice> devices;
    return devices;
}

void DiscoverDevices() {
    DeviceList().clear();
    ProbeFamily(u"LPT", 1, u":");
    ProbeFamily(u"\\\\.\\Scanner", 0, u"");
}

// The pointer leads into the list's vector, so it must not be kept across another discovery.
const ScsiDevice* FindDevice(std::int16_t portNumber, std::int16_t pathId, std::int16_t targetId) {
    for (const ScsiDevice& device : DeviceList())
        if (device.portNumber == portNumber && device.pathId == pathId &&
            device.targetId == targetId)
            return &device;
    return nullptr;
}

HANDLE OpenDeviceAt(std::int16_t portNumber, std::int16_t pathId, std::int16_t targetId,
                    bool forCommands) {
    const ScsiDevice* device = FindDevice(portNumber, pathId, targetId);
    if (!device) return nullptr;
    HANDLE handle = forCommands ? CreateFileW(device->name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr)
                                : OpenForQuery(device->name);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE; callers get null for that and for an
    // unknown address alike.
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void CloseDevice(HANDLE device) {
    // Null is accepted, so the result of a failed OpenDeviceAt can be passed in.
    if (device) CloseHandle(device);
}

}  // namespace luma::portmon
