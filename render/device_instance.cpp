/*
 * Turns the engine's handle back into an instance, accepting it only when the signatures in the
 * struct's first and last fields are both intact.
 */
#include "render/device_instance.h"

#include "platform/error.h"

namespace luma::render {

DeviceInstance* InstanceOf(DHPDEV handle) {
    auto* instance = reinterpret_cast<DeviceInstance*>(handle);
    if (!instance || instance->signature != kInstanceSignature ||
        instance->endSignature != kInstanceSignature)
        return nullptr;
    return instance;
}

DeviceInstance* ValidInstance(DHPDEV handle) {
    DeviceInstance* instance = InstanceOf(handle);
    if (!instance) SetLastError(ERROR_INVALID_PARAMETER);
    return instance;
}

}  // namespace luma::render
