#include "job_settings.h"

#include <cstdlib>

#include "error/error.h"
#include "vendor_options.h"

namespace luma::app {
namespace {

const char* Vendor(const pappl_pr_options_t& options, const char* name) {
    return cupsGetOption(name, options.num_vendor, options.vendor);
}

std::optional<bool> Flag(const pappl_pr_options_t& options, const char* name) {
    const char* value = Vendor(options, name);
    if (!value) return std::nullopt;
    const std::string text = value;
    if (text == "true" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "no" || text == "off") return false;
    throw Error::Usage(std::string(name) + " is true or false, not \"" + text + "\"");
}

int Within(const char* value, const char* name, int low, int high) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    if (!*value || *end || n < low || n > high)
        throw Error::Usage(std::string(name) + " is " + std::to_string(low) + " to " +
                           std::to_string(high));
    return static_cast<int>(n);
}

}  // namespace

luma::host::PrintOptions ChoicesFromIpp(pappl_job_t* job, const pappl_pr_options_t& options,
                                        const std::vector<PaperMedia>& papers) {
    luma::host::PrintOptions choices;
    const PaperMedia* paper = FindPaper(papers, options.media.size_name, options.media.size_width,
                                        options.media.size_length);
    if (!paper)
        throw Error::Usage(std::string("no paper of this printer is ") + options.media.size_name);
    choices.paper = paper->name;
    if (job && papplJobGetAttribute(job, "orientation-requested") &&
        options.orientation_requested != IPP_ORIENT_NONE) {
        choices.landscape = options.orientation_requested == IPP_ORIENT_LANDSCAPE ||
                            options.orientation_requested == IPP_ORIENT_REVERSE_LANDSCAPE;
        choices.portrait = !choices.landscape;
    }
    choices.scaling = (options.print_scaling & (PAPPL_SCALING_FIT | PAPPL_SCALING_AUTO_FIT))
                          ? luma::host::Scaling::Fit
                          : luma::host::Scaling::Fill;
    choices.copies = options.copies > 0 ? options.copies : 1;

    if (const char* density = Vendor(options, kDensity)) choices.density = density;
    if (const char* sharpness = Vendor(options, kSharpness)) {
        const std::string s = sharpness;
        if (s == "user") {
            const char* c = Vendor(options, kSharpnessCoefficient);
            const char* o = Vendor(options, kSharpnessOffset);
            const int coefficient = c ? Within(c, kSharpnessCoefficient, 0, 31) : 0;
            const int offset = o ? Within(o, kSharpnessOffset, 0, 15) : 0;
            choices.sharpness = std::to_string(coefficient) + ":" + std::to_string(offset);
        } else if (s == "soft" || s == "normal" || s == "hard") {
            choices.sharpness = s;
        } else {
            throw Error::Usage(std::string(kSharpness) + " is soft, normal, hard or user, not \"" +
                               s + "\"");
        }
    }
    if (const char* cut = Vendor(options, kMultiCut)) {
        const std::string c = cut;
        if (c == "none")
            choices.cut = "none";
        else if (c == "2-parts")
            choices.cut = "2";
        else if (c == "3-parts")
            choices.cut = "3";
        else
            throw Error::Usage(std::string(kMultiCut) + " is none, 2-parts or 3-parts, not \"" + c +
                               "\"");
    }
    if (const char* mode = Vendor(options, kPrintingMode)) {
        const std::string m = mode;
        if (m != "normal" && m != "id")
            throw Error::Usage(std::string(kPrintingMode) + " is normal or id, not \"" + m + "\"");
        choices.printingMode = static_cast<SHORT>(m == "id" ? 1 : 0);
    }
    choices.marginCut = Flag(options, kMarginCut);
    choices.colorAdjustment = Flag(options, kColorAdjustment);
    return choices;
}

}  // namespace luma::app
