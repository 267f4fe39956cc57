// What every verb of the host shares: where its state lives and how it talks.
#pragma once

#include <filesystem>
#include <string>

namespace luma::host {

struct HostContext {
    std::filesystem::path stateDir;  // --state, else the user's data folder
    std::string language;            // --lang en|ja, else the locale
    bool quiet = false;              // --quiet: no progress lines
    std::string clock =
        "real";  // --clock real|virtual: virtual lets every designed wait pass at once

    // Applies --state and --lang to the platform (called before any verb runs).
    void Apply() const;
};

// Throws luma::Error (System) naming the state file (printer list,
// registry) whose last write failed, and the reason.
void RequireStateSaved();

// Default state folder: $XDG_DATA_HOME/lumetra, else ~/.local/share/lumetra.
std::filesystem::path DefaultStateDir();

}  // namespace luma::host
