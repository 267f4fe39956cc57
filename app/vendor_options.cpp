/*
 * Turns a driver settings record into the options a model offers, and those options into IPP
 * attributes. VendorOptionsFor decides what is offered and carries each default as text;
 * AddVendorAttributes writes that text out in the IPP type of the option's kind. The text must
 * therefore suit the kind, above all for a Range, whose default is parsed back into a number.
 */
#include "vendor_options.h"

#include <algorithm>
#include <cstring>

#include "color/color_adjust.h"

namespace luma::app {
namespace {

// Value 1 has no case of its own: it becomes "normal" through the default, as does any value not
// known here.
const char* SharpnessName(SHORT value) {
    switch (value) {
        case 0:
            return "soft";
        case 2:
            return "hard";
        case 3:
            return "user";
        default:
            return "normal";
    }
}

// The selection is one less than the number of parts, so 1 is "2-parts".
const char* MultiCutName(SHORT selection) {
    switch (selection) {
        case 1:
            return "2-parts";
        case 2:
            return "3-parts";
        default:
            return "none";
    }
}

// A record keeps these values as it got them, unchecked; the default offered
// is the nearest within the range, as the Options page shows it, so that a
// job asking for the defaults is never refused.
VendorOption InRange(const char* name, int low, int high, SHORT value) {
    // The type is named because SHORT and int arguments would not let std::clamp deduce one.
    return {name, VendorOption::Range,
            {},   low,
            high, std::to_string(std::clamp<int>(value, low, high))};
}

}  // namespace

std::vector<VendorOption> VendorOptionsFor(const luma::host::DriverDevMode& defaults) {
    const auto& p = defaults.dmPrivate;
    std::vector<VendorOption> options;
    // A density of -1 means that the setting is not offered, so the option is left out instead of
    // getting a default. Margin cut below works the same way.
    if (p.density != -1)
        options.push_back({kDensity,
                           VendorOption::Keyword,
                           {"high-contrast", "photo"},
                           0,
                           0,
                           p.density == 0 ? "high-contrast" : "photo"});
    options.push_back({kSharpness,
                       VendorOption::Keyword,
                       {"soft", "normal", "hard", "user"},
                       0,
                       0,
                       SharpnessName(p.sharpness)});
    options.push_back(InRange(kSharpnessCoefficient, 0, 31, p.sharpnessCoefficient));
    options.push_back(InRange(kSharpnessOffset, 0, 15, p.sharpnessOffset));
    options.push_back({kPrintingMode,
                       VendorOption::Keyword,
                       {"normal", "id"},
                       0,
                       0,
                       p.printingMode == 1 ? "id" : "normal"});
    if (p.marginCut != -1)
        options.push_back(
            {kMarginCut, VendorOption::Boolean, {}, 0, 0, p.marginCut == 1 ? "true" : "false"});
    // All three keywords are offered whatever the paper; the preset count limits only the default.
    // With a count of 1, selection 1 gives "2-parts" but selection 2 gives "none".
    options.push_back({kMultiCut,
                       VendorOption::Keyword,
                       {"none", "2-parts", "3-parts"},
                       0,
                       0,
                       // A custom division, or a preset the record's paper does not
                       // have (the record keeps it unchecked), is no preset to offer.
                       p.multiCutSelection > 0 && p.multiCutSelection <= p.presetCutCount
                           ? MultiCutName(p.multiCutSelection)
                           : "none"});
    color::ColorAdjust adjust;
    // The record holds the adjustment as raw bytes; copying them into a real ColorAdjust avoids
    // reading them through a pointer of another type. Only the on/off flag is used here.
    std::memcpy(&adjust, p.colorAdjust, sizeof adjust);
    options.push_back(
        {kColorAdjustment, VendorOption::Boolean, {}, 0, 0, adjust.adjust ? "true" : "false"});
    return options;
}

void AddVendorAttributes(ipp_t* attrs, const std::vector<VendorOption>& options) {
    for (const VendorOption& option : options) {
        const std::string supported = option.name + "-supported";
        const std::string def = option.name + "-default";
        switch (option.kind) {
            case VendorOption::Keyword: {
                // These pointers borrow from option.keywords. That is enough because libcups
                // copies strings added under a plain keyword tag.
                std::vector<const char*> values;
                for (const auto& k : option.keywords) values.push_back(k.c_str());
                ippAddStrings(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, supported.c_str(),
                              static_cast<int>(values.size()), nullptr, values.data());
                ippAddString(attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, def.c_str(), nullptr,
                             option.defaultValue.c_str());
                break;
            }
            case VendorOption::Range:
                ippAddRange(attrs, IPP_TAG_PRINTER, supported.c_str(), option.low, option.high);
                // std::stoi throws on text that is not a number; InRange makes this text with
                // std::to_string, so it parses.
                ippAddInteger(attrs, IPP_TAG_PRINTER, IPP_TAG_INTEGER, def.c_str(),
                              std::stoi(option.defaultValue));
                break;
            case VendorOption::Boolean:
                // Supported is true even when the default is false: it tells that the option
                // exists, not that it is on.
                ippAddBoolean(attrs, IPP_TAG_PRINTER, supported.c_str(), 1);
                ippAddBoolean(attrs, IPP_TAG_PRINTER, def.c_str(), option.defaultValue == "true");
                break;
        }
    }
}

}  // namespace luma::app
