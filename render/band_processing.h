// The only image processing of the plug-in: each finished band passes
// through the colour adjustment and the tone curves of the settings.
#pragma once

#include "platform/engine_types.h"
#include "render/device_instance.h"

namespace luma::render {

// Changes the part of the band that lies on the page in place. The rows below
// the page's edge in the lowest band are never written, so they are skipped.
void ProcessBand(const DeviceInstance& instance, SURFOBJ& surface);

}  // namespace luma::render
