// Filling a new device instance from the printer's defaults merged with the
// job's settings record.
#pragma once

#include "platform/devmode.h"
#include "render/device_instance.h"
#include "settings/driver_devmode.h"

namespace luma::render {

// Copies what the instance keeps from a working record W: copies, the
// settings the job stream carries, the colour settings, the turns.
void CopySettings(const luma::settings::DriverDevMode& record, DeviceInstance& instance);

// Signatures, latch, settings, geometry, colour tables and model name, for
// the instance's resourceModule and printer. `devMode` may be null. FALSE
// when the printer's defaults cannot be built or the page geometry would
// divide by zero: such an instance is refused.
BOOL FillInstance(DeviceInstance& instance, const DEVMODEW* devMode);

}  // namespace luma::render
