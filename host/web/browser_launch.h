// Opens the front end's address for the person when they sit at a desktop.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace luma::host::web {

// The xdg-open to run, when DISPLAY or WAYLAND_DISPLAY is set (non-empty)
// and an executable xdg-open is in one of PATH's folders; `variable` reads
// the environment.
std::optional<std::string> DesktopOpener(const std::function<const char*(const char*)>& variable);

// Starts xdg-open with the address when DISPLAY or WAYLAND_DISPLAY is set and
// xdg-open is on the PATH; does not wait for it. False when not started.
bool OpenInDesktopBrowser(const std::string& address);

}  // namespace luma::host::web
