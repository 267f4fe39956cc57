// What `dump` shows of the topmost window: one JSON object with its template
// id (a sheet's current page's, 0 for a message box), caption, message text,
// controls, beeps so far and whether a sheet's Apply is lit.
#pragma once

#include <nlohmann/json.hpp>

#include "platform/ui_automation.h"

namespace luma::host {

nlohmann::json DumpWindow(const luma::windows::WindowState& window, int beeps);
// The topmost window now, as one line of JSON.
std::string DumpTopmostLine();

}  // namespace luma::host
