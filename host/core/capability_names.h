// The capability numbers of DrvDeviceCapabilities by name.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace luma::host {

// "DC_PAPERS", "papers", "Papers" or "2" all give 2. Nothing for an unknown name.
std::optional<WORD> CapabilityByName(const std::string& text);
// "DC_PAPERS" for 2; "capability 40" for a number without a name.
std::string CapabilityName(WORD capability);

}  // namespace luma::host
