// The road of one print job, from photo files to printed sheets: the job's
// settings record formed through lumaui, the pages rendered by lumarender
// into the job's spool data, the spool data delivered through the port's
// monitor to the printer, the sheets left in the printouts folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/host_context.h"
#include "host/core/print_options.h"
#include "sim/scenario.h"

namespace luma::host {

struct PrintRequest {
    std::vector<std::filesystem::path> images;  // one page each, in order
    std::string printer;                        // empty: the default printer
    PrintOptions options;
    std::optional<std::filesystem::path> out;  // printouts folder for this job
    std::optional<luma::sim::Scenario> scenario;
    std::optional<std::filesystem::path> trace;  // the printers' wire trace
};

// What the job is doing, as it happens.
struct PrintEvent {
    enum Kind {
        Rendering,   // page, pages, band, bands
        Rendered,    // bytes: the job's spool data is complete
        Delivering,  // bytes, totalBytes
        Waiting,     // waitedMs: the printer kept the job waiting
        Message,     // text: a printer message and the answer given (answer)
        PortStatus,  // text: the printer's state as the monitor reports it
        JobControl,  // text: what the monitor told the spooler about the job
        Photo,       // page, pages, text: what was done to the page's photo
        Warning,     // text: one line about a photo that printed anyway
    } kind;
    int page = 0, pages = 0, band = 0, bands = 0;
    std::uint64_t bytes = 0, totalBytes = 0, waitedMs = 0;
    std::string text;
    std::string answer;
};

struct PrintSummary {
    std::string printer;
    int pages = 0;
    int copies = 0;
    std::uint64_t spoolBytes = 0;
    std::uint64_t deliveredBytes = 0;
    bool completed = false;
    bool cancelled = false;
    std::string failure;  // one line when it did not complete
    std::filesystem::path printouts;
    std::vector<std::filesystem::path> sheets;  // the PNG files of this job, in print order
    bool sheetsKnown = true;  // false when no simulated printer of ours stands behind the port
    DWORD jobId = 0;
};

// Throws CommandError (one line, nothing printed, nothing spooled) for an
// unreadable image, an unknown printer or paper and a refused record. A job
// that starts reports its end in the summary instead.
PrintSummary RunPrint(const PrintRequest& request, const HostContext& context,
                      const std::function<void(const PrintEvent&)>& onEvent);

// The one-line summary of a job.
std::string SummaryLine(const PrintSummary& summary);

}  // namespace luma::host
