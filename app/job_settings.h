// A print request's attributes as the job's print options (media,
// orientation, copies and the driver's vendor options), from which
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
// the job takes its photo's, as `lumetra print` does) comes from the job's
// own attributes; vendor values from the job's, else the printer's defaults.
// print-scaling places each page (print_scaling.h), not the record.
// Throws luma::Error (Usage) for a media size the model has no paper for or
// a vendor value outside its choices.
luma::host::PrintOptions ChoicesFromIpp(pappl_job_t* job, const pappl_pr_options_t& options,
                                        const std::vector<PaperMedia>& papers);

}  // namespace luma::app
