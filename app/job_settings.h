// A print request's attributes as the job's settings record, formed through
// lumaui: the printer's defaults, then the job's choices (media,
// orientation, copies and the driver's vendor options) written in as an
// application writes them, then the driver's print-time check
// (DevQueryPrintEx). A refusal carries the driver's own message.
#pragma once

#include <pappl/pappl.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/core/lumaui_client.h"
#include "host/core/page_placement.h"
#include "host/core/print_options.h"
#include "paper_media.h"

namespace luma::app {

struct JobRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct JobChoices {
    luma::host::PrintOptions print;  // paper, orientation, scaling, copies, sharpness, density, cut
    std::optional<bool> marginCut;
    std::optional<SHORT> printingMode;
    std::optional<bool> colorAdjustment;
};

// orientation-requested (portrait or landscape; without it, or with "none",
// the job takes its photo's, as `lumetra print` does) and print-scaling
// ("fit" and "auto-fit" fit the photo; "fill", "auto" and the rest fill the
// borderless page, as photo printers do) come from the job's own attributes.
// Throws JobRefused for a media size the model has no paper for or a vendor
// value outside its choices.
JobChoices ChoicesFromIpp(pappl_job_t* job, const pappl_pr_options_t& options,
                          const std::vector<PaperMedia>& papers);

// Throws JobRefused with the driver's message when it refuses the record.
luma::host::DriverDevMode FormJobSettings(const luma::host::LumauiClient& lumaui, HANDLE printer,
                                          const JobChoices& choices);

}  // namespace luma::app
