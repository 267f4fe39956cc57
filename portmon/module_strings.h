// The monitor's own strings as values, loaded from its module.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"

namespace luma::portmon {

// Empty when the string does not exist (or is empty).
std::optional<std::u16string> LoadModuleString(UINT id);

}  // namespace luma::portmon
