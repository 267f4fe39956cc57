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
#include "error/error.h"
#include "host/core/printer_lookup.h"
#include "host/core/record_file.h"
#include "job_session.h"
#include "peer_user.h"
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
// A sheet whose dialog has ended (its program said how, and what it
// confirmed is stored) still runs a moment while its page learns of the
// end; a request then starts a new sheet instead of being sent to one that
// no longer answers.
struct Session {
    std::string address;
    std::uint64_t number = 0;  // which of the printer's sheets
    bool ended = false;
};
std::mutex& SessionsMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<int, Session>& Sessions() {
    static std::map<int, Session> sessions;
    return sessions;
}

// Under SessionsMutex: does `change` to the printer's session if it is still sheet `number`.
template <typename Change>
void WithOwnSession(int printerId, std::uint64_t number, Change change) {
    std::lock_guard lock(SessionsMutex());
    auto open = Sessions().find(printerId);
    if (open != Sessions().end() && open->second.number == number) change(open);
}

constexpr std::size_t kMostOutput = 64 * 1024;

std::filesystem::path LumetraProgram() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path("lumetra") : self.parent_path() / "lumetra";
}

struct Child {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
};

// No desktop: the browser that asked is sent to the sheet, nothing opens by itself.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // rfind with position 0 is a prefix test, and the = keeps a variable such as DISPLAY_NAME
        // in the list.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("BROWSER=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    return env;
}

// Throws luma::Error (System) when the child cannot be started.
Child StartSheet(const std::string& spoolerPrinter, const std::filesystem::path& recordFile,
                 const std::string& backTo) {
    // The app stores what the sheet confirms, and the sheet says it closed only then.
    std::vector<std::string> args = {"lumetra",    "--state",           Config().stateDir.string(),
                                     "properties", "--printer",         spoolerPrinter,
                                     "-o",         recordFile.string(), "--await-confirmation"};
    if (!backTo.empty()) {
        args.push_back("--back-to");
        args.push_back(backTo);
    }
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

    int outFds[2];
    int inFds[2];
    if (pipe2(outFds, O_CLOEXEC) != 0)
        throw Error::System(std::string("cannot make a pipe: ") + std::strerror(errno));
    if (pipe2(inFds, O_CLOEXEC) != 0) {
        const int why = errno;
        close(outFds[0]);
        close(outFds[1]);
        throw Error::System(std::string("cannot make a pipe: ") + std::strerror(why));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, inFds[0], STDIN_FILENO);
    const std::string program = LumetraProgram().string();
    Child child;
    const int failed =
        posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(outFds[1]);
    close(inFds[0]);
    if (failed) {
        close(outFds[0]);
        close(inFds[1]);
        throw Error::System("cannot start " + program + ": " + std::strerror(failed));
    }
    child.out = outFds[0];
    child.in = inFds[1];
    return child;
}

// Reads until the sheet's address appears; empty when the child ended first.
std::string ReadAddress(int fd, std::string& output) {
    // The words after the address are part of the pattern, so an address cut in two by a read, say
    // in the middle of the port, is not taken until the rest arrives.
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

void StorePreferences(const std::u16string& spoolerPrinter, luma::host::DriverDevMode& record) {
    auto turn = TakeJobTurn();
    luma::host::OpenedPrinter opened(spoolerPrinter);
    PRINTER_INFO_2W info{};
    info.pDevMode = &record.dmPublic;
    if (!SetPrinterW(opened.Handle(), 2, reinterpret_cast<LPBYTE>(&info), 0))
        throw Error::System("cannot store the printing preferences (error " +
                            std::to_string(GetLastError()) + ")");
}

// After OK: the record the sheet wrote becomes the preferences and the
// defaults. The failure, or empty.
std::string TakeConfirmedRecord(pappl_system_t* system, int printerId,
                                const std::u16string& spooler, const std::filesystem::path& file) {
    std::string failure;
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
        failure = e.what();
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "property sheet: %s", e.what());
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return failure;
}

void Tell(int fd, const std::string& line) {
    std::string rest = line + "\n";
    while (!rest.empty()) {
        const ssize_t n = write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the sheet has gone: it has nobody to tell
        rest.erase(0, static_cast<std::size_t>(n));
    }
}

// The rest of a sheet's life: when it asks, its confirmed record is stored and
// it is told how that went (so its page says closed only once the defaults
// are in place); then it is waited for.
// After the address the program writes only once its dialog has ended.
void FollowSheet(Child child, pappl_system_t* system, int printerId, std::uint64_t number,
                 const std::u16string& spooler, const std::string& printerName,
                 const std::filesystem::path& file) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            // Ended before the page can learn it: what it confirmed is stored.
            const std::string failure = line == "awaiting confirmation"
                                            ? TakeConfirmedRecord(system, printerId, spooler, file)
                                            : std::string();
            WithOwnSession(printerId, number, [](auto open) { open->second.ended = true; });
            if (line == "awaiting confirmation")
                Tell(child.in, failure.empty() ? "stored " + printerName : "failed " + failure);
        }
        if (pending.size() > kMostOutput) pending.clear();
    }
    close(child.out);
    close(child.in);
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    WithOwnSession(printerId, number, [](auto open) { Sessions().erase(open); });
}

// Who may open a sheet: the user the app runs as (from this machine), or
// somebody PAPPL's own authentication lets in as an administrator when the
// app has it (an authentication service, or a web password). Otherwise the
// answer is sent here and false returned.
bool MayOpenSheet(pappl_client_t* client) {
    const auto peer = PeerUser(httpGetFd(papplClientGetHTTP(client)));
    if (peer && *peer == getuid()) return true;
    pappl_system_t* system = papplClientGetSystem(client);
    char password[256] = "";
    papplSystemGetPassword(system, password, sizeof password);
    if (papplSystemGetAuthService(system) || password[0]) return papplClientHTMLAuthorize(client);
    papplClientRespond(client, HTTP_STATUS_FORBIDDEN, nullptr, nullptr, 0, 0);
    return false;
}

// Where the sheet's page leads back to: this printer's page, at the address
// the browser used for it.
std::string PrinterPageAddress(pappl_client_t* client, pappl_printer_t* printer) {
    char path[256];
    papplPrinterGetPath(printer, nullptr, path, sizeof path);
    const char* host = papplClientGetHostName(client);
    if (!host || !*host) return {};
    return "http://" + std::string(host) + ":" + std::to_string(papplClientGetHostPort(client)) +
           path;
}

bool SheetPage(pappl_client_t* client, void* data) {
    if (!MayOpenSheet(client)) return true;
    pappl_system_t* system = papplClientGetSystem(client);
    const int printerId = static_cast<int>(reinterpret_cast<std::intptr_t>(data));
    pappl_printer_t* printer = papplSystemFindPrinter(system, nullptr, printerId, nullptr);
    if (!printer || papplClientGetMethod(client) != HTTP_STATE_GET) {
        papplClientRespond(client, HTTP_STATUS_NOT_FOUND, nullptr, nullptr, 0, 0);
        return true;
    }
    std::unique_lock lock(SessionsMutex());
    if (auto open = Sessions().find(printerId); open != Sessions().end() && !open->second.ended)
        return papplClientRespondRedirect(client, HTTP_STATUS_FOUND, open->second.address.c_str());
    static std::uint64_t sheets = 0;
    const std::uint64_t number = ++sheets;

    std::string address;
    std::string why;
    try {
        const std::u16string spooler = SpoolerPrinterFor(
            papplPrinterGetDeviceURI(printer), ModelOf(printer), papplPrinterGetName(printer));
        const auto file = Config().workDir / ("sheet-" + std::to_string(printerId) + "-" +
                                              std::to_string(number) + ".devmode");
        Child child = StartSheet(luma::ToUtf8(spooler), file, PrinterPageAddress(client, printer));
        std::string output;
        address = ReadAddress(child.out, output);
        if (address.empty()) why = "the property sheet did not start: " + output;
        Sessions()[printerId] = Session{address, number, false};
        std::thread([system, printerId, number, child, spooler,
                     name = std::string(papplPrinterGetName(printer)), file] {
            FollowSheet(child, system, printerId, number, spooler, name, file);
        }).detach();
        if (address.empty()) Sessions().erase(printerId);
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
        // insert reports false for an ID already present, so a second call adds no second link or
        // callback.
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
