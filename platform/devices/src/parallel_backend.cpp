/*
 * Keeps the attached parallel devices in one process-wide table and forwards every function to it,
 * so locking and case folding are the registry's work.
 */
#include "platform/parallel_backend.h"

#include "device_registry.h"

namespace luma::devices {
namespace {

detail::DeviceRegistry<ParallelDeviceBackend>& Registry() {
    // Built on first use, so another file's static initialiser can already attach a device.
    static detail::DeviceRegistry<ParallelDeviceBackend> registry;
    return registry;
}

}  // namespace

void AttachParallelDevice(std::u16string portName, std::shared_ptr<ParallelDeviceBackend> device) {
    Registry().Attach(std::move(portName), std::move(device));
}

bool DetachParallelDevice(const std::u16string& portName) { return Registry().Detach(portName); }

std::shared_ptr<ParallelDeviceBackend> FindParallelDevice(const std::u16string& portName) {
    return Registry().Find(portName);
}

std::vector<std::u16string> ParallelDevicePortNames() { return Registry().Names(); }

void DetachAllParallelDevices() { Registry().Clear(); }

}  // namespace luma::devices
