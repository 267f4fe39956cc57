// A picture of the window model as PNG bytes, for the browser.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui_automation.h"

namespace luma::host::web {

std::optional<std::vector<std::uint8_t>> EncodePng(const luma::windows::Picture& picture);

}  // namespace luma::host::web
