/*
 * Finds an xdg-open program and starts it with an address. DesktopOpener reads the environment
 * through the function it is given, so the search can run on values other than the process's own;
 * OpenInDesktopBrowser passes it getenv and spawns what it finds. True means that the program was
 * started, not that a page was shown.
 */
#include "host/web/browser_launch.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace luma::host::web {
namespace {

std::string FindOnPath(const std::string& program, const char* path) {
    if (!path) return {};
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry, which shells take as the current folder, is skipped here.
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

std::optional<std::string> DesktopOpener(const std::function<const char*(const char*)>& variable) {
    const char* x = variable("DISPLAY");
    const char* wayland = variable("WAYLAND_DISPLAY");
    if (!((x && *x) || (wayland && *wayland))) return std::nullopt;
    std::string program = FindOnPath("xdg-open", variable("PATH"));
    if (program.empty()) return std::nullopt;
    return program;
}

bool OpenInDesktopBrowser(const std::string& address) {
    auto opener = DesktopOpener([](const char* name) { return std::getenv(name); });
    if (!opener) return false;
    std::string program = *opener;
    // No shell: the address is one argument, whatever it holds.
    char* argv[] = {program.data(), const_cast<char*>(address.c_str()), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // An ended child stays a zombie until it is waited for; the detached thread does that while
    // the caller goes on.
    std::thread([child] {
        int status = 0;
        ::waitpid(child, &status, 0);
    }).detach();
    return true;
}

}  // namespace luma::host::web
