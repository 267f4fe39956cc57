/*
 * Turns the attributes of one print request into PrintOptions. ChoicesFromIpp picks the paper,
 * orientation and copies from PAPPL's options, then reads the vendor options through VendorValues,
 * which lays the job's own values over the printer's defaults. Values arrive as text; those
 * checked here throw a Usage error that names the option and what it may be. A choice nobody made
 * stays unset where the options allow it.
 */
#include "job_settings.h"

#include <cstdlib>
#include <map>

#include "error/error.h"
#include "vendor_options.h"

namespace luma::app {
namespace {

// The job's vendor values: its own, else the printer's defaults. PAPPL 1.3
// hands a job only the vendor attributes the job names itself, so without
// the defaults a choice made on the web "Printing Defaults" page would reach
// no job, and none from CUPS, which forwards no vendor attribute.
class VendorValues {
  public:
    // The job's values go in first and the defaults only fill gaps, so the order of the two steps
    // decides who wins. Without a job there is no printer to ask, and only `options` counts.
    VendorValues(pappl_job_t* job, const pappl_pr_options_t& options) {
        for (int i = 0; i < options.num_vendor; ++i)
            values_[options.vendor[i].name] = options.vendor[i].value;
        if (!job) return;
        ipp_t* attrs = papplPrinterGetDriverAttributes(papplJobGetPrinter(job));
        for (const char* name : kVendorOptionNames) {
            // Each default is looked up as the option's name plus "-default". IPP_TAG_ZERO accepts
            // any value type, and ippAttributeString turns a boolean into "true" or "false", which
            // Flag understands.
            ipp_attribute_t* def =
                ippFindAttribute(attrs, (std::string(name) + "-default").c_str(), IPP_TAG_ZERO);
            char text[256];
            if (def && !values_.count(name) && ippAttributeString(def, text, sizeof text) > 0)
                values_[name] = text;
        }
        // The attributes are the caller's own copy and have to be freed here.
        ippDelete(attrs);
    }
    // Null when neither the job nor the printer has a value. The pointer leads into values_, so it
    // is good only while this object lives.
    const char* operator()(const char* name) const {
        auto it = values_.find(name);
        return it == values_.end() ? nullptr : it->second.c_str();
    }

  private:
    std::map<std::string, std::string> values_;
};

// Keeps three states apart: true, false and not said. Anything else throws, an empty text
// included.
std::optional<bool> Flag(const VendorValues& vendor, const char* name) {
    const char* value = vendor(name);
    if (!value) return std::nullopt;
    const std::string text = value;
    if (text == "true" || text == "yes" || text == "on") return true;
    if (text == "false" || text == "no" || text == "off") return false;
    throw Error::Usage(std::string(name) + " is true or false, not \"" + text + "\"");
}

int Within(const char* value, const char* name, int low, int high) {
    char* end = nullptr;
    const long n = std::strtol(value, &end, 10);
    // Rejects an empty text, trailing characters and numbers outside the range. For 0 to 31, "31"
    // passes while "", "3x" and "32" throw; a number too big for long comes back as the largest or
    // smallest long and fails the range check as well.
    if (!*value || *end || n < low || n > high)
        throw Error::Usage(std::string(name) + " is " + std::to_string(low) + " to " +
                           std::to_string(high));
    return static_cast<int>(n);
}

}  // namespace

luma::host::PrintOptions ChoicesFromIpp(pappl_job_t* job, const pappl_pr_options_t& options,
                                        const std::vector<PaperMedia>& papers) {
    luma::host::PrintOptions choices;
    // The papers are the model's own list, so a size that PAPPL accepted can still be refused
    // here.
    const PaperMedia* paper = FindPaper(papers, options.media.size_name, options.media.size_width,
                                        options.media.size_length);
    if (!paper)
        throw Error::Usage(std::string("no paper of this printer is ") + options.media.size_name);
    choices.paper = paper->name;
    // PAPPL fills options with the printer's default orientation, portrait, when the job names
    // none. Without looking at the job's own attribute, each such job would be forced to portrait
    // instead of following its photo.
    if (job && papplJobGetAttribute(job, "orientation-requested") &&
        options.orientation_requested != IPP_ORIENT_NONE) {
        // Both landscape directions count as landscape and the remaining values as portrait, so
        // exactly one of the two flags is set.
        choices.landscape = options.orientation_requested == IPP_ORIENT_LANDSCAPE ||
                            options.orientation_requested == IPP_ORIENT_REVERSE_LANDSCAPE;
        choices.portrait = !choices.landscape;
    }
    // Zero or a negative count means that no number was given.
    choices.copies = options.copies > 0 ? options.copies : 1;

    const VendorValues vendor(job, options);

    if (const char* density = vendor(kDensity)) choices.density = density;
    if (const char* sharpness = vendor(kSharpness)) {
        const std::string s = sharpness;
        // "user" is the one choice with numbers of its own: coefficient 12 and offset 3 become
        // "12:3", and a missing one counts as 0. With the other choices both numbers are ignored,
        // even when they are out of range.
        if (s == "user") {
            const char* c = vendor(kSharpnessCoefficient);
            const char* o = vendor(kSharpnessOffset);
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
    // The IPP keywords become the shorter words of the print options: "2-parts" is "2", "3-parts"
    // is "3".
    if (const char* cut = vendor(kMultiCut)) {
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
    if (const char* mode = vendor(kPrintingMode)) {
        const std::string m = mode;
        if (m != "normal" && m != "id")
            throw Error::Usage(std::string(kPrintingMode) + " is normal or id, not \"" + m + "\"");
        choices.printingMode = static_cast<SHORT>(m == "id" ? 1 : 0);
    }
    // Left unset when neither job nor printer says anything, which is not the same as false.
    choices.marginCut = Flag(vendor, kMarginCut);
    choices.colorAdjustment = Flag(vendor, kColorAdjustment);
    return choices;
}

}  // namespace luma::app
