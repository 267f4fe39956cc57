// Photo files printed as one job, one page each, the way `lumetra print`
// prints them: every photo checked as an input before anything is spooled,
// the job's orientation taken from the first photo unless one was asked
// for, each photo read as its page comes and placed on it, the job taken
// down the one road of print_job.h. The devices behind the ports are set up
// beforehand (host/simulated for the simulated printers).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "error/error.h"
#include "host/core/host_context.h"
#include "host/core/job_events.h"
#include "host/core/print_options.h"

namespace luma::host {

struct PrintRequest {
    std::vector<std::filesystem::path> images;  // one page each, in order
    std::string printer;                        // empty: the default printer
    PrintOptions options;
};

struct PrintSummary {
    std::string printer;
    int pages = 0;
    int pagesDelivered = 0;  // pages whose every byte reached the printer's port
    int copies = 0;
    std::uint64_t spoolBytes = 0;
    std::uint64_t deliveredBytes = 0;
    std::optional<luma::Error> failure;  // why the job did not complete
    std::filesystem::path printouts;
    std::vector<std::filesystem::path> sheets;  // the PNG files of this job, in print order
    bool sheetsKnown = false;  // false when no printer behind the port makes its sheets known

    bool Completed() const { return !failure; }
    bool Cancelled() const { return failure && failure->Kind() == luma::ErrorKind::Cancelled; }
    std::string FailureText() const { return failure ? failure->Text() : std::string(); }
};

// Throws luma::Error for what fails before the spool data reaches the
// port's monitor (an unreadable photo, an unknown printer or paper, a
// refused record, a spool file the disk cannot take); what fails after it
// began to (from the first page's end on, while later photos are read and
// rendered) is the summary's failure.
PrintSummary RunPrint(const PrintRequest& request, const HostContext& context,
                      const PrintListener& onEvent);

// The one-line summary of a job.
std::string SummaryLine(const PrintSummary& summary);

}  // namespace luma::host
