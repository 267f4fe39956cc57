// Where lumetra-app keeps its state and how it listens, from the server's
// -o options: state=DIR (else the lumetra state folder, shared with the
// command-line host), server-port=N, listen=loopback|lan (lan: every
// network of this machine, advertised over DNS-SD, the changing web pages
// behind PAPPL's authentication), auth-service=NAME (the PAM service that
// authenticates administrators: "login" by default with listen=lan, none on
// loopback unless named), admin-group=GROUP (who counts as one),
// scenario=FILE (faults of the simulated printers), trace=FILE (what
// crossed the wire to them, one JSON object a line), retry-interval=MS,
// log-level=LEVEL, log-file=FILE|-|syslog, lang=en|ja.
#pragma once

#include <cups/cups.h>

#include <filesystem>
#include <optional>
#include <string>

namespace luma::app {

struct AppConfig {
    std::filesystem::path stateDir;
    int port = 0;  // 0: PAPPL's choice
    enum class Listen { Loopback, Lan } listen = Listen::Loopback;
    std::optional<std::filesystem::path> scenario;
    std::optional<std::filesystem::path> trace;
    int retryIntervalMs = 5000;  // how long a printer message stands before the job tries again
    std::string logLevel = "info";
    // The log: empty for AppDir()/lumetra-app.log, "-" for standard error,
    // "syslog" for the system log (a service's journal).
    std::string logFile;
    std::string language;
    std::string authService;  // empty: no authentication (loopback without auth-service)
    std::string adminGroup;   // empty: PAPPL's default

    std::filesystem::path AppDir() const { return stateDir / "app"; }
    std::filesystem::path SpoolDir() const { return AppDir() / "spool"; }  // PAPPL's
    std::filesystem::path JobSpoolDir() const {
        return AppDir() / "jobs";
    }  // the jobs' spool files
    std::filesystem::path CredentialsDir() const { return AppDir() / "ssl"; }
    std::filesystem::path StateFile() const { return AppDir() / "lumetra-app.state"; }
    std::string LogFile() const {
        return logFile.empty() ? (AppDir() / "lumetra-app.log").string() : logFile;
    }
};

// Throws luma::Error (Usage) with one line for a value out of range.
AppConfig ConfigFromOptions(int numOptions, cups_option_t* options);

}  // namespace luma::app
