// The driver's own settings as IPP vendor attributes, with their values:
//   lumetra-density                 high-contrast | photo (models that offer it)
//   lumetra-sharpness               soft | normal | hard | user
//   lumetra-sharpness-coefficient   0..31 (the user definition)
//   lumetra-sharpness-offset        0..15 (the user definition)
//   lumetra-printing-mode           normal | id
//   lumetra-margin-cut              true | false (models that offer it)
//   lumetra-multi-cut               none | 2-parts | 3-parts (the paper's presets)
//   lumetra-colour-adjustment       true | false (the colour-adjust tables on or off)
// Their defaults are the printer's default settings record, as lumaui forms it.
#pragma once

#include <cups/cups.h>

#include <string>
#include <vector>

#include "host/core/lumaui_client.h"

namespace luma::app {

inline constexpr char kDensity[] = "lumetra-density";
inline constexpr char kSharpness[] = "lumetra-sharpness";
inline constexpr char kSharpnessCoefficient[] = "lumetra-sharpness-coefficient";
inline constexpr char kSharpnessOffset[] = "lumetra-sharpness-offset";
inline constexpr char kPrintingMode[] = "lumetra-printing-mode";
inline constexpr char kMarginCut[] = "lumetra-margin-cut";
inline constexpr char kMultiCut[] = "lumetra-multi-cut";
inline constexpr char kColorAdjustment[] = "lumetra-colour-adjustment";
// All of them, whichever a model offers.
inline constexpr const char* kVendorOptionNames[] = {
    kDensity,   kSharpness, kSharpnessCoefficient, kSharpnessOffset, kPrintingMode,
    kMarginCut, kMultiCut,  kColorAdjustment};

struct VendorOption {
    std::string name;
    enum Kind { Keyword, Range, Boolean } kind;
    std::vector<std::string> keywords;  // Keyword
    int low = 0, high = 0;              // Range
    std::string defaultValue;           // as IPP text: keyword, number, "true"/"false"
};

// The options the model offers, with the record's values as defaults.
std::vector<VendorOption> VendorOptionsFor(const luma::host::DriverDevMode& defaults);

// Adds "<name>-supported" and "<name>-default" of each option.
void AddVendorAttributes(ipp_t* attrs, const std::vector<VendorOption>& options);

}  // namespace luma::app
