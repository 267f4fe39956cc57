// The engine's devices: one per device context, carrying the plug-in's instance.
#include "engine_objects.h"
#include "platform/services/engine_service.h"

namespace luma::engine {
namespace detail {

// Built on first use, so it is ready even for a call made during static initialization.
LiveSet<Device>& Devices() {
    static LiveSet<Device> devices;
    return devices;
}

}  // namespace detail

HDEV CreateDevice(DHPDEV pdev) {
    auto* device = new detail::Device{pdev};
    detail::Devices().Add(device);
    return reinterpret_cast<HDEV>(device);
}

// The set is searched by pointer value before anything is dereferenced, so a null or already
// deleted handle returns false, and of two competing calls only one deletes.
bool DeleteDevice(HDEV hdev) {
    auto* device = reinterpret_cast<detail::Device*>(hdev);
    if (!detail::Devices().Remove(device)) return false;
    delete device;
    return true;
}

// An empty result means an unknown device; a live one created with a null pdev yields a present
// null.
std::optional<DHPDEV> DeviceInstanceOf(HDEV hdev) {
    std::optional<DHPDEV> result;
    detail::Devices().With(reinterpret_cast<detail::Device*>(hdev),
                           [&](detail::Device& d) { result = d.pdev; });
    return result;
}

std::size_t LiveDeviceCount() { return detail::Devices().Count(); }

}  // namespace luma::engine
