// The options of a print job and how they become the job's settings record,
// the one way every front end forms it: the printer's defaults (or a record
// file), the options written in as an application writes them, the driver's
// print-time check, and the driver's merge.
#pragma once

#include <optional>
#include <string>

#include "host/core/lumaui_client.h"
#include "host/core/page_placement.h"

namespace luma::host {

struct PrintOptions {
    std::string paper;       // "M", "L", "W", "X", "Postcard"; empty: the record's
    bool landscape = false;  // landscape or portrait forces the page's orientation;
    bool portrait = false;   // with neither, each job takes its photo's
    Scaling scaling = Scaling::Fill;
    bool colorManagement = true;
    std::optional<int> copies;
    bool continuous = false;
    std::string sharpness;    // soft, normal, hard, or COEFFICIENT:OFFSET (user definition)
    std::string density;      // high-contrast or photo
    std::string cut;          // none, 2, 3, or part widths in millimetres "102.0,60.5"
    std::string devmodeFile;  // a settings record to start from
    // Choices a print request may make beyond the program's options (the
    // printer application's vendor attributes); unset: the record's.
    std::optional<bool> marginCut;  // where the model offers it
    std::optional<SHORT> printingMode;
    std::optional<bool> colorAdjustment;
};

// The record the job prints with. Throws luma::Error with one line for an
// unknown paper, an option the paper or model does not offer, or a record
// the driver refuses (its own message).
DriverDevMode FormJobRecord(const LumauiClient& lumaui, HANDLE printer,
                            const PrintOptions& options);

// Whether the printer's stored printing preferences say landscape; nullopt
// when none are stored (the driver's defaults hold) or they leave the
// orientation out.
std::optional<bool> StoredLandscape(HANDLE printer);

// The driver's print-time check (DevQueryPrintEx) of a record as an
// application hands it over. Throws luma::Error with the driver's message,
// after `source` (e.g. "FILE: ") when given.
void RequirePrintable(const LumauiClient& lumaui, HANDLE printer, const DEVMODEW* record,
                      const std::string& source = {});

}  // namespace luma::host
