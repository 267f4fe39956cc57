// A print request's attributes as the job's print options (media,
// orientation, scaling, copies and the driver's vendor options), from which
// the job forms its settings record the way `lumetra print` forms one
// (FormJobRecord: the printer's defaults, the options written in as an
// application writes them, the driver's print-time check).
#pragma once

#include <pappl/pappl.h>

#include <vector>

#include "host/core/print_options.h"
#include "paper_media.h"

namespace luma::app {

// orientation-requested (portrait or landscape; without it, or with "none",
// the job takes its photo's, as `lumetra print` does) and print-scaling
// ("fit" and "auto-fit" fit the photo; "fill", "auto" and the rest fill the
// borderless page, as photo printers do) come from the job's own attributes.
// Throws luma::Error (Usage) for a media size the model has no paper for or
// a vendor value outside its choices.
luma::host::PrintOptions ChoicesFromIpp(pappl_job_t* job, const pappl_pr_options_t& options,
                                        const std::vector<PaperMedia>& papers);

}  // namespace luma::app
