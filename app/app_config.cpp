/*
 * Builds an AppConfig from the server's name=value options, starting from the struct's defaults
 * and overwriting only what an option gives. The options are read independently, except that the
 * default login service depends on both listen and auth-service and so is settled after those two.
 * A value refused here throws a Usage error, so the caller never gets a partly filled config.
 */
#include "app_config.h"

#include <charconv>

#include "error/error.h"
#include "host/core/host_context.h"

namespace luma::app {
namespace {

// Accepts text only if all of it is a decimal number from low to high, both included. from_chars
// stops at the first foreign character, so for "80x" it yields 80 without an error and only the
// end check refuses it. Empty text and int overflow are reported through ec.
int Number(const char* text, const char* name, int low, int high) {
    int value = 0;
    const std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size() || value < low || value > high)
        throw Error::Usage(std::string(name) + " is a number from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not \"" + s + "\"");
    return value;
}

}  // namespace

AppConfig ConfigFromOptions(int numOptions, cups_option_t* options) {
    AppConfig config;
    const char* state = cupsGetOption("state", numOptions, options);
    // An empty value counts as not given: an empty path would make AppDir() relative to the
    // working directory.
    config.stateDir =
        state && *state ? std::filesystem::path(state) : luma::host::DefaultStateDir();
    if (const char* port = cupsGetOption("server-port", numOptions, options))
        config.port = Number(port, "server-port", 0, 65535);
    if (const char* listen = cupsGetOption("listen", numOptions, options)) {
        const std::string where = listen;
        if (where == "lan")
            config.listen = AppConfig::Listen::Lan;
        else if (where != "loopback")
            throw Error::Usage("listen is loopback or lan, not \"" + where + "\"");
    }
    if (const char* service = cupsGetOption("auth-service", numOptions, options)) {
        config.authService = service;
        // With an empty name refused, an empty authService further down can only mean that the
        // option was absent.
        if (config.authService.empty()) throw Error::Usage("auth-service names a PAM service");
    }
    if (const char* scenario = cupsGetOption("scenario", numOptions, options);
        scenario && *scenario)
        config.scenario = scenario;
    if (const char* trace = cupsGetOption("trace", numOptions, options); trace && *trace)
        config.trace = trace;
    if (const char* retry = cupsGetOption("retry-interval", numOptions, options))
        config.retryIntervalMs = Number(retry, "retry-interval", 10, 600000);
    if (const char* level = cupsGetOption("log-level", numOptions, options); level && *level)
        config.logLevel = level;
    if (const char* file = cupsGetOption("log-file", numOptions, options); file && *file)
        config.logFile = file;
    if (const char* group = cupsGetOption("admin-group", numOptions, options))
        config.adminGroup = group;
    // On the network the pages that change anything ask for a password:
    // the system's login service unless another is named.
    if (config.listen == AppConfig::Listen::Lan && config.authService.empty())
        config.authService = "login";
    if (const char* lang = cupsGetOption("lang", numOptions, options)) {
        config.language = lang;
        if (config.language != "en" && config.language != "ja" && !config.language.empty())
            throw Error::Usage("lang is en or ja, not \"" + config.language + "\"");
    }
    return config;
}

}  // namespace luma::app
