// What a print job is doing, as it happens: what the job object reports of
// its rendering and delivery, what the platform's monitors report on the
// way (printer messages and the answers given, port states, job controls),
// and what a front end adds of its own pages (the photo placed, a warning).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace luma::host {

struct PrintEvent {
    enum Kind {
        Rendering,   // page, pages, band, bands
        Rendered,    // bytes: the job's spool data is complete
        Delivering,  // bytes, totalBytes
        Waiting,     // waitedMs: the printer kept the job waiting
        Message,     // text: a printer message and the answer given (answer)
        PortStatus,  // port, code: the port's state as the monitor reports it; text: in words
        JobControl,  // code, text: what the monitor told the spooler about the job
        Photo,       // page, pages, text: what was done to the page's photo
        Warning,     // text: one line about a photo that printed anyway
    } kind;
    int page = 0, pages = 0, band = 0, bands = 0;
    std::uint64_t bytes = 0, totalBytes = 0, waitedMs = 0;
    std::uint32_t code = 0;
    std::string port;
    std::string text;
    std::string answer;
};

using PrintListener = std::function<void(const PrintEvent&)>;

}  // namespace luma::host
