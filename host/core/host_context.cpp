#include "host/core/host_context.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "error/error.h"
#include "platform/language.h"
#include "platform/services/clock_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"

namespace luma::host {

std::filesystem::path DefaultStateDir() {
    // A variable that is set but empty counts as unset: an empty XDG_DATA_HOME falls through to
    // HOME, and without either the folder lies under the current directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "lumetra";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "lumetra";
    return std::filesystem::current_path() / ".lumetra";
}

void RequireStateSaved() {
    const std::string spooler = luma::spooler::Spooler::Instance().LastError();
    const std::string unsaved =
        spooler.empty() ? luma::registry::Registry::Instance().LastSaveError() : spooler;
    if (!unsaved.empty()) throw Error::System(unsaved);
}

void HostContext::Apply() const {
    // Before any thread starts: the clock every wait of the platform follows.
    if (clock == "virtual") luma::clock::Clock::Instance().UseVirtualClock();
    if (language == "ja")
        LumaSetUiLanguage(LANG_ID_JAPANESE);
    else if (language == "en")
        LumaSetUiLanguage(LANG_ID_ENGLISH);
    std::error_code ec;
    std::filesystem::create_directories(stateDir, ec);
    if (ec)
        throw Error::System("cannot make the state folder " + stateDir.string() + ": " +
                            ec.message());
    // A state file that cannot be read stops every verb: going on would
    // either lose it or run on silently with nothing saved.
    auto& spooler = luma::spooler::Spooler::Instance();
    if (!spooler.SetStateDirectory(stateDir)) throw Error::System(spooler.LastError());
    auto& registry = luma::registry::Registry::Instance();
    if (!registry.SetStateDirectory(stateDir))
        throw Error::System(registry.LastSaveError() +
                            "; repair it or move it away (a new one is made then)");
}

}  // namespace luma::host
