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

#include "lumaui_client.h"
#include "paper_media.h"
#include "print_options.h"

namespace luma::app {

struct JobRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct JobChoices {
    lumetra::PrintOptions print;  // paper, orientation, copies, sharpness, density, cut
    std::optional<bool> marginCut;
    std::optional<SHORT> printingMode;
    std::optional<bool> colourAdjustment;
};

// Throws JobRefused for a media size the model has no paper for or a vendor
// value outside its choices.
JobChoices ChoicesFromIpp(const pappl_pr_options_t& options, const std::vector<PaperMedia>& papers);

// Throws JobRefused with the driver's message when it refuses the record.
lumetra::DriverDevMode FormJobSettings(const lumetra::LumauiClient& lumaui, HANDLE printer, const JobChoices& choices);

}  // namespace luma::app
