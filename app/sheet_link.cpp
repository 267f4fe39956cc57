#include "sheet_link.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "device_uris.h"
#include "host/core/printer_lookup.h"
#include "host/core/record_file.h"
#include "job_session.h"
#include "platform/error.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "record_defaults.h"
#include "settings/driver_devmode.h"

extern char** environ;

namespace luma::app {
namespace {

SheetLinkConfig& Config() {
    static SheetLinkConfig config;
    return config;
}

// One sheet per printer at a time: a second request goes to the open one.
std::mutex& SessionsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<int, std::string>& Sessions() {
    static std::map<int, std::string> sessions;
    return sessions;
}

constexpr std::size_t kMostOutput = 64 * 1024;

std::filesystem::path LumetraProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("lumetra") : self.parent_path() / "lumetra";
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output
};

// No desktop: the browser that asked is sent to the sheet, nothing opens by itself.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("BROWSER=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    return env;
}

// Throws luma::Error (System) when the child cannot be started.
Child StartSheet(const std::string& spoolerPrinter, const std::filesystem::path& recordFile) {
    std::vector<std::string> args = {"lumetra",    "--state",          Config().stateDir.string(),
                                     "properties", "--printer",        spoolerPrinter,
                                     "-o",         recordFile.string()};
    if (Config().language == "en" || Config().language == "ja") {
        args.push_back("--lang");
        args.push_back(Config().language);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto envStrings = ChildEnvironment();
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        throw Error::System(std::string("cannot make a pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    const std::string program = LumetraProgram().string();
    Child child;
    const int failed =
        posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (failed) {
        close(pipeFds[0]);
        throw Error::System("cannot start " + program + ": " + std::strerror(failed));
    }
    child.out = pipeFds[0];
    return child;
}

// Reads until the sheet's address appears; empty when the child ended first.
std::string ReadAddress(int fd, std::string& output) {
    static const std::regex address(
        "Open (http://127\\.0\\.0\\.1:[0-9]+/[0-9a-f]{32}/) in a browser");
    char buffer[4096];
    while (output.size() < kMostOutput) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
        std::smatch found;
        if (std::regex_search(output, found, address)) return found[1];
    }
    return {};
}

int WaitFor(Child child) {
    char buffer[4096];
    // Drained to the end, so the child never blocks on a full pipe.
    for (;;) {
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    close(child.out);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void StorePreferences(const std::u16string& spoolerPrinter, luma::host::DriverDevMode& record) {
    auto turn = TakeJobTurn();
    luma::host::OpenedPrinter opened(spoolerPrinter);
    PRINTER_INFO_2W info{};
    info.pDevMode = &record.dmPublic;
    if (!SetPrinterW(opened.Handle(), 2, reinterpret_cast<LPBYTE>(&info), 0))
        throw Error::System("cannot store the printing preferences (error " +
                            std::to_string(GetLastError()) + ")");
}

// After OK: the record the sheet wrote becomes the preferences and the defaults.
void TakeConfirmedRecord(pappl_system_t* system, int printerId, const std::u16string& spooler,
                         const std::filesystem::path& file) {
    try {
        luma::host::RecordFile read(file);
        luma::host::DriverDevMode record;
        std::memcpy(&record, read.Record(), sizeof record);
        if (!luma::settings::HasOwnHeader(record.dmPublic))
            throw Error::Refused("the sheet gave back no settings record");
        StorePreferences(spooler, record);
        pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, printerId, nullptr);
        if (!printer) throw Error::Usage("the printer is gone");
        ApplyRecordAsDefaults(printer, record);
        papplLogPrinter(printer, PAPPL_LOGLEVEL_INFO,
                        "the property sheet's settings are now the printer's defaults");
    } catch (const std::exception& e) {
        // On its own thread: whatever went wrong ends here, in the log.
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "property sheet: %s", e.what());
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

bool SheetPage(pappl_client_t* client, void* data) {
    if (!papplClientHTMLAuthorize(client)) return true;
    pappl_system_t* system = papplClientGetSystem(client);
    const int printerId = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, printerId, nullptr);
    if (!printer || papplClientGetMethod(client) != HTTP_STATE_GET) {
        papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
        return true;
    }
    std::unique_lock lock(SessionsMutex());
    if (auto open = Sessions().find(printerId); open != Sessions().end())
        return papplClientRespondRedirect(client, HTTP_STATUS_FOUND, open->second.c_str());

    std::string address;
    std::string why;
    try {
        const std::u16string spooler = SpoolerPrinterFor(
            papplPrinterGetDeviceURI(printer), ModelOf(printer), papplPrinterGetName(printer));
        const auto file = Config().workDir / ("sheet-" + std::to_string(printerId) + ".devmode");
        Child child = StartSheet(luma::ToUtf8(spooler), file);
        std::string output;
        address = ReadAddress(child.out, output);
        if (!address.empty()) Sessions()[printerId] = address;
        std::thread([system, printerId, child, spooler, file] {
            const int code = WaitFor(child);
            if (code == 0) TakeConfirmedRecord(system, printerId, spooler, file);
            std::lock_guard done(SessionsMutex());
            Sessions().erase(printerId);
        }).detach();
        if (address.empty()) why = "the property sheet did not start: " + output;
    } catch (const Error& e) {
        why = e.Text();
    }
    lock.unlock();
    if (address.empty()) {
        papplLogPrinter(printer, PAPPL_LOGLEVEL_ERROR, "property sheet: %s", why.c_str());
        papplClientRespond(client, HTTP_STATUS_SERVER_ERROR, nullptr, nullptr, 0, 0);
        return true;
    }
    return papplClientRespondRedirect(client, HTTP_STATUS_FOUND, address.c_str());
}

}  // namespace

void ConfigureSheetLink(const SheetLinkConfig& config) { Config() = config; }

void AddSheetLink(pappl_printer_t* printer) {
    static std::mutex mutex;
    static std::set<int> linked;
    {
        std::lock_guard lock(mutex);
        if (!linked.insert(papplPrinterGetID(printer)).second) return;
    }
    char path[256];
    papplPrinterGetPath(printer, "sheets", path, sizeof path);
    papplSystemAddResourceCallback(
        papplPrinterGetSystem(printer), path, "text/html", &SheetPage,
        reinterpret_cast<void*>(static_cast<std::intptr_t>(papplPrinterGetID(printer))));
    papplPrinterAddLink(printer, "Property Sheets", path, PAPPL_LOPTIONS_STATUS);
}

}  // namespace luma::app
