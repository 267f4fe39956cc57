#include "app_config.h"

#include <charconv>
#include <stdexcept>

#include "host/core/host_context.h"

namespace luma::app {
namespace {

int Number(const char* text, const char* name, int low, int high) {
    int value = 0;
    const std::string s = text;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc{} || end != s.data() + s.size() || value < low || value > high)
        throw std::invalid_argument(std::string(name) + " is a number from " + std::to_string(low) +
                                    " to " + std::to_string(high) + ", not \"" + s + "\"");
    return value;
}

}  // namespace

AppConfig ConfigFromOptions(int numOptions, cups_option_t* options) {
    AppConfig config;
    const char* state = cupsGetOption("state", numOptions, options);
    config.stateDir =
        state && *state ? std::filesystem::path(state) : luma::host::DefaultStateDir();
    if (const char* port = cupsGetOption("server-port", numOptions, options))
        config.port = Number(port, "server-port", 0, 65535);
    if (const char* scenario = cupsGetOption("scenario", numOptions, options);
        scenario && *scenario)
        config.scenario = scenario;
    if (const char* trace = cupsGetOption("trace", numOptions, options); trace && *trace)
        config.trace = trace;
    if (const char* retry = cupsGetOption("retry-interval", numOptions, options))
        config.retryIntervalMs = Number(retry, "retry-interval", 10, 600000);
    if (const char* level = cupsGetOption("log-level", numOptions, options); level && *level)
        config.logLevel = level;
    if (const char* service = cupsGetOption("auth-service", numOptions, options))
        config.authService = service;
    if (const char* group = cupsGetOption("admin-group", numOptions, options))
        config.adminGroup = group;
    if (const char* lang = cupsGetOption("lang", numOptions, options)) {
        config.language = lang;
        if (config.language != "en" && config.language != "ja" && !config.language.empty())
            throw std::invalid_argument("lang is en or ja, not \"" + config.language + "\"");
    }
    return config;
}

}  // namespace luma::app
