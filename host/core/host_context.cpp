#include "host/core/host_context.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/language.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"

namespace luma::host {

std::filesystem::path DefaultStateDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lumetra";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "lumetra";
    return std::filesystem::current_path() / ".lumetra";
}

std::filesystem::path HostContext::ProgramDir() const {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path() : self.parent_path();
}

void HostContext::Apply() const {
    if (language == "ja") LumaSetUiLanguage(LANG_ID_JAPANESE);
    else if (language == "en") LumaSetUiLanguage(LANG_ID_ENGLISH);
    std::filesystem::create_directories(stateDir);
    luma::spooler::Spooler::Instance().SetStateDirectory(stateDir);
    luma::registry::Registry::Instance().SetStateDirectory(stateDir);
}

}  // namespace luma::host
