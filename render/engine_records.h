// The capability records the plug-in hands the engine for a new instance.
#pragma once

#include "platform/engine_ddi.h"
#include "render/device_instance.h"

namespace luma::render {

GDIINFO MakeGdiInfo(const DeviceInstance& instance);
// hpalDefault is the instance's palette.
DEVINFO MakeDevInfo(const DeviceInstance& instance);

}  // namespace luma::render
