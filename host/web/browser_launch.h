// Opens the front end's address for the person when they sit at a desktop.
#pragma once

#include <string>

namespace luma::host::web {

// Starts xdg-open with the address when DISPLAY or WAYLAND_DISPLAY is set and
// xdg-open is on the PATH; does not wait for it. False when not started.
bool OpenInDesktopBrowser(const std::string& address);

}  // namespace luma::host::web
