/*
 * Keeps the attached SCSI devices in a process-wide table of their own, so a name such as "LPT1:"
 * can be held here and among the parallel devices at once.
 */
#include "platform/scsi_backend.h"

#include "device_registry.h"

namespace luma::devices {
namespace {

detail::DeviceRegistry<ScsiDeviceBackend>& Registry() {
    // Created at the first call, whichever function makes it, and shared by all of them.
    static detail::DeviceRegistry<ScsiDeviceBackend> registry;
    return registry;
}

}  // namespace

void AttachScsiDevice(std::u16string name, std::shared_ptr<ScsiDeviceBackend> device) {
    Registry().Attach(std::move(name), std::move(device));
}

bool DetachScsiDevice(const std::u16string& name) { return Registry().Detach(name); }

std::shared_ptr<ScsiDeviceBackend> FindScsiDevice(const std::u16string& name) {
    return Registry().Find(name);
}

std::vector<std::u16string> ScsiDeviceNames() { return Registry().Names(); }

void DetachAllScsiDevices() { Registry().Clear(); }

}  // namespace luma::devices
