#include "app_system.h"

#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "app_config.h"
#include "device_uris.h"
#include "host/core/host_context.h"
#include "host/core/printer_setup.h"
#include "lumetra_driver.h"
#include "printer_status.h"
#include "raster_callbacks.h"
#include "sheet_link.h"
#include "sim/scenario.h"

namespace luma::app {
namespace {

pappl_loglevel_t LogLevel(const std::string& name) {
    if (name == "debug") return PAPPL_LOGLEVEL_DEBUG;
    if (name == "warn") return PAPPL_LOGLEVEL_WARN;
    if (name == "error") return PAPPL_LOGLEVEL_ERROR;
    if (name == "fatal") return PAPPL_LOGLEVEL_FATAL;
    return PAPPL_LOGLEVEL_INFO;
}

const luma::host::AttachedPrinters*& Attached() {
    static const luma::host::AttachedPrinters* attached = nullptr;
    return attached;
}

void CountPrinter(pappl_printer_t*, void* count) { ++*static_cast<int*>(count); }

// A printer takes new jobs while one prints; they wait their turn.
constexpr int kQueuedJobs = 32;
void QueueJobs(pappl_printer_t* printer, void*) {
    papplPrinterSetMaxActiveJobs(printer, kQueuedJobs);
}

// A new printer also gets its property-sheet link.
void PrinterCreated(pappl_printer_t* printer, void*) {
    QueueJobs(printer, nullptr);
    AddSheetLink(printer);
}

void Collect(pappl_printer_t* printer, void* list) {
    static_cast<std::vector<pappl_printer_t*>*>(list)->push_back(printer);
}

bool SaveState(pappl_system_t* system, void* file) {
    // PAPPL writes the file beside and renames it into place.
    return papplSystemSaveState(system, static_cast<const char*>(file));
}

void AddReadyMadePrinters(pappl_system_t* system) {
    pappl_printer_t* scsi =
        papplPrinterCreate(system, 0, kScsiQueue, kScsiDriver, kScsiDeviceId, kSimScsiUri);
    pappl_printer_t* usb =
        papplPrinterCreate(system, 0, kUsbQueue, kLptDriver, sim::kDefaultDeviceId, kSimUsbUri);
    if (scsi) papplSystemSetDefaultPrinterID(system, papplPrinterGetID(scsi));
    if (!scsi || !usb)
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "the ready-made printers could not be added");
}

}  // namespace

void FlushWireTrace() {
    if (Attached() && Attached()->trace) Attached()->trace->Flush();
}

pappl_system_t* CreateSystem(int numOptions, cups_option_t* options, void*) {
    AppConfig config;
    try {
        config = ConfigFromOptions(numOptions, options);
        std::filesystem::create_directories(config.SpoolDir());
        luma::host::HostContext context;
        context.stateDir = config.stateDir;
        context.language = config.language;
        context.quiet = true;
        context.Apply();
        luma::host::SetupChoices choices;
        if (config.scenario) choices.scenario = sim::LoadScenario(*config.scenario);
        choices.trace = config.trace;
        Attached() = &luma::host::EnsurePrinterSetup(context, choices);
        AttachRealDevices();
        InstallStatusReporting(config.retryIntervalMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "lumetra-app: %s\n", e.what());
        return nullptr;
    }

    ConfigureSheetLink({config.stateDir, config.AppDir(), config.language});
    static std::string stateFile;
    stateFile = config.StateFile().string();
    const std::string spool = config.SpoolDir().string();
    const std::string log = config.LogFile().string();
    pappl_system_t* system =
        papplSystemCreate(PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE |
                              PAPPL_SOPTIONS_WEB_LOG | PAPPL_SOPTIONS_NO_TLS,
                          "LUMETRA-DX", config.port, "_print,_universal", spool.c_str(),
                          log.c_str(), LogLevel(config.logLevel),
                          config.authService.empty() ? nullptr : config.authService.c_str(), false);
    if (!system) {
        std::fprintf(stderr, "lumetra-app: cannot create the printer system\n");
        return nullptr;
    }
    if (!config.adminGroup.empty()) papplSystemSetAdminGroup(system, config.adminGroup.c_str());
    // Loopback only: reachable from this machine's programs, not the network.
    papplSystemSetHostName(system, "localhost");
    if (!papplSystemAddListeners(system, "localhost")) {
        std::fprintf(stderr, "lumetra-app: cannot listen on localhost port %d\n", config.port);
        papplSystemDelete(system);
        return nullptr;
    }
    int count = 0;
    pappl_pr_driver_t* drivers = Drivers(&count);
    papplSystemSetPrinterDrivers(system, count, drivers, &AutoAddCallback, &PrinterCreated,
                                 &DriverCallback, nullptr);
    papplSystemAddMIMEFilter(system, "image/jpeg", kJobStreamFormat, &FilterPhoto, nullptr);
    papplSystemAddMIMEFilter(system, "image/png", kJobStreamFormat, &FilterPhoto, nullptr);
    // The vendor options keep their attribute names on the web pages: PAPPL
    // 1.3 lists printer-strings-languages-supported twice once a strings
    // file is added, which makes every printer's attributes invalid.
    papplSystemSetSaveCallback(system, &SaveState, stateFile.data());

    papplSystemLoadState(system, stateFile.c_str());
    int printers = 0;
    papplSystemIteratePrinters(system, &CountPrinter, &printers);
    if (printers == 0) AddReadyMadePrinters(system);
    // Outside the iteration: adding a page takes the lock the iteration holds.
    std::vector<pappl_printer_t*> all;
    papplSystemIteratePrinters(system, &Collect, &all);
    for (pappl_printer_t* printer : all) PrinterCreated(printer, nullptr);
    return system;
}

}  // namespace luma::app
