#include "app_system.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app_config.h"
#include "device_uris.h"
#include "host/core/host_context.h"
#include "host/simulated/simulated_printers.h"
#include "job_memory.h"
#include "job_session.h"
#include "lumetra_driver.h"
#include "platform/services/atomic_file.h"
#include "printer_status.h"
#include "raster_callbacks.h"
#include "restart_jobs.h"
#include "server_stop.h"
#include "sheet_link.h"
#include "sim/scenario.h"
#include "state_lock.h"
#include "supplies_page.h"

namespace luma::app {
namespace {

// An unknown or misspelt name falls through to info, so a wrong log-level does not stop the server
// from starting.
pappl_loglevel_t LogLevel(const std::string& name) {
    if (name == "debug") return PAPPL_LOGLEVEL_DEBUG;
    if (name == "warn") return PAPPL_LOGLEVEL_WARN;
    if (name == "error") return PAPPL_LOGLEVEL_ERROR;
    if (name == "fatal") return PAPPL_LOGLEVEL_FATAL;
    return PAPPL_LOGLEVEL_INFO;
}

void CountPrinter(pappl_printer_t*, void* count) { ++*static_cast<int*>(count); }

// A printer takes new jobs while one prints; they wait their turn.
constexpr int kQueuedJobs = 32;
void QueueJobs(pappl_printer_t* printer, void*) {
    papplPrinterSetMaxActiveJobs(printer, kQueuedJobs);
}

// A new printer also gets its property-sheet link and its supplies page.
void PrinterCreated(pappl_printer_t* printer, void*) {
    QueueJobs(printer, nullptr);
    AddSheetLink(printer);
    AddSuppliesPage(printer);
}

void Collect(pappl_printer_t* printer, void* list) {
    static_cast<std::vector<pappl_printer_t*>*>(list)->push_back(printer);
}

struct StateFiles {
    std::string state;
    std::filesystem::path jobs;
};

// Each job id is noted as PAPPL gives it, before the client hears it.
void JobEvent(pappl_system_t*, pappl_printer_t*, pappl_job_t* job, pappl_event_t event,
              void* jobs) {
    if (!(event & PAPPL_EVENT_JOB_CREATED) || !job) return;
    try {
        NoteJobCreated(*static_cast<const std::filesystem::path*>(jobs), job);
    } catch (const luma::Error& e) {
        papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", e.Text().c_str());
    }
}

bool SaveState(pappl_system_t* system, void* data) {
    const auto* files = static_cast<const StateFiles*>(data);
    // PAPPL writes the file in place: a kill meanwhile would leave it empty
    // or half, and the next start would lose every printer and job. It
    // writes the temporary of an atomic file instead, which then takes the
    // name whole.
    return SaveStateWithJournals(system, files->jobs, [&] {
        luma::AtomicFile state{std::filesystem::path(files->state)};
        return state.Ok() && papplSystemSaveState(system, state.Temporary().c_str()) &&
               state.Commit();
    });
}

// The 0 asks PAPPL to pick the printer ID. Each printer may fail by itself: the other one stays,
// the failure is logged and the server goes on.
void AddReadyMadePrinters(pappl_system_t* system) {
    pappl_printer_t* scsi =
        papplPrinterCreate(system, 0, kScsiQueue, kScsiDriver, kScsiDeviceId, kSimScsiUri);
    pappl_printer_t* usb =
        papplPrinterCreate(system, 0, kUsbQueue, kLptDriver, sim::kDefaultDeviceId, kSimUsbUri);
    if (scsi) papplSystemSetDefaultPrinterID(system, papplPrinterGetID(scsi));
    if (!scsi || !usb)
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "the ready-made printers could not be added");
}

// One line and exit 1: PAPPL would add a line of its own to a null system.
[[noreturn]] void StopStarting(const std::string& why) {
    std::fprintf(stderr, "lumetra-app: %s\n", why.c_str());
    std::exit(1);
}

// Loopback: this machine's programs only, on both loopback addresses by
// number, since "localhost" may name only 127.0.0.1 (an /etc/hosts without
// "::1 localhost"); ::1 is left out, with a warning, where the machine has
// no IPv6. LAN: every address of the machine, under the host name DNS-SD
// advertises, so that phones on the network find and reach the printers.
void Listen(pappl_system_t* system, const AppConfig& config) {
    if (config.listen == AppConfig::Listen::Lan) {
        if (papplSystemAddListeners(system, nullptr)) return;
        StopStarting("cannot listen on the network on port " + std::to_string(config.port));
    }
    papplSystemSetHostName(system, "localhost");
    if (!papplSystemAddListeners(system, "127.0.0.1"))
        StopStarting("cannot listen on 127.0.0.1 port " + std::to_string(config.port));
    if (!papplSystemAddListeners(system, "::1"))
        papplLog(system, PAPPL_LOGLEVEL_WARN, "no IPv6 loopback here: listening on 127.0.0.1 only");
}

std::string& Credentials() {
    static std::string folder;
    return folder;
}

}  // namespace

const std::string& CredentialsFolder() { return Credentials(); }

pappl_system_t* CreateSystem(int numOptions, cups_option_t* options, void*) {
    AppConfig config;
    // Held for the process: the kernel lets it go when the process ends.
    static std::unique_ptr<StateLock> lock;
    KeepJobMemoryReturnable();
    try {
        config = ConfigFromOptions(numOptions, options);
        std::filesystem::create_directories(config.AppDir());
        lock = std::make_unique<StateLock>(config.AppDir());
        std::filesystem::create_directories(config.SpoolDir());
        std::filesystem::create_directories(config.CredentialsDir());
        luma::host::HostContext context;
        context.stateDir = config.stateDir;
        context.language = config.language;
        context.clock = config.virtualClock ? "virtual" : "real";
        context.quiet = true;
        context.Apply();
        luma::host::SimulatedChoices choices;
        if (config.scenario) choices.scenario = sim::LoadScenario(*config.scenario);
        choices.trace = config.trace;
        // The app reads the printers' sheets from their files only.
        choices.sheetsKept = 0;
        luma::host::AttachSimulatedPrinters(context, choices);
        // A real printer's time-outs pass in real time: none on the virtual clock.
        if (!config.virtualClock) AttachRealDevices();
        InstallStatusReporting(config.retryIntervalMs);
        SetJobSpoolFolder(config.JobSpoolDir());
    } catch (const std::exception& e) {
        StopStarting(e.what());
    }

    ConfigureSheetLink({config.stateDir, config.AppDir(), config.language});
    Credentials() = config.CredentialsDir().string();
    static StateFiles files;
    files = {config.StateFile().string(), config.JobSpoolDir()};
    const std::string& stateFile = files.state;
    const std::string spool = config.SpoolDir().string();
    const std::string log = config.LogFile();
    const bool lan = config.listen == AppConfig::Listen::Lan;
    pappl_system_t* system = papplSystemCreate(
        PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_LOG |
            (lan ? PAPPL_SOPTIONS_WEB_REMOTE : PAPPL_SOPTIONS_NO_TLS),
        "LUMETRA-DX", config.port, "_print,_universal", spool.c_str(), log.c_str(),
        LogLevel(config.logLevel),
        config.authService.empty() ? nullptr : config.authService.c_str(), false);
    if (!system) StopStarting("cannot create the printer system");
    if (!config.adminGroup.empty()) papplSystemSetAdminGroup(system, config.adminGroup.c_str());
    Listen(system, config);
    try {
        lock->Announce(papplSystemGetHostPort(system));
    } catch (const std::exception& e) {
        StopStarting(e.what());
    }
    int count = 0;
    pappl_pr_driver_t* drivers = Drivers(&count);
    papplSystemSetPrinterDrivers(system, count, drivers, &AutoAddCallback, &PrinterCreated,
                                 &DriverCallback, nullptr);
    papplSystemAddMIMEFilter(system, "image/jpeg", kJobStreamFormat, &FilterPhoto, nullptr);
    papplSystemAddMIMEFilter(system, "image/png", kJobStreamFormat, &FilterPhoto, nullptr);
    // PDF in document-format-supported is what makes CUPS send copies (and
    // documents as PDF) rather than make the copies itself, which it does
    // not for photos.
    papplSystemAddMIMEFilter(system, "application/pdf", kJobStreamFormat, &FilterPdf, nullptr);
    // The vendor options keep their attribute names on the web pages: PAPPL
    // 1.3 lists printer-strings-languages-supported twice once a strings
    // file is added, which makes every printer's attributes invalid.
    papplSystemSetSaveCallback(system, &SaveState, &files);
    papplSystemSetEventCallback(system, &JobEvent, &files.jobs);

    RepairedJobs repaired;
    try {
        repaired =
            RepairJobsBeforeLoad(config.StateFile(), config.SpoolDir(), config.JobSpoolDir());
    } catch (const std::exception& e) {
        StopStarting(e.what());
    }
    papplSystemLoadState(system, stateFile.c_str());
    int printers = 0;
    papplSystemIteratePrinters(system, &CountPrinter, &printers);
    if (printers == 0) AddReadyMadePrinters(system);
    // Outside the iteration: adding a page takes the lock the iteration holds.
    std::vector<pappl_printer_t*> all;
    papplSystemIteratePrinters(system, &Collect, &all);
    for (pappl_printer_t* printer : all) PrinterCreated(printer, nullptr);
    // No job resumes before a SIGTERM would reach it.
    if (!NoteStopSignalsOnceRunning(system,
                                    [system, repaired] { ResumeJobsAfterLoad(system, repaired); }))
        StopStarting("cannot watch for the stop signals");
    return system;
}

}  // namespace luma::app
