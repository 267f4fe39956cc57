/*
 * Appends vendor names in place to a caller's list: the request decides whether to add, a table
 * built once supplies the names, and a lookup skips those already listed.
 */
#include "requested_attributes.h"

#include <cstring>
#include <string>
#include <vector>

#include "vendor_options.h"

namespace luma::app {
namespace {

bool NamesAGroup(ipp_t* request) {
    ipp_attribute_t* requested = ippFindAttribute(request, "requested-attributes", IPP_TAG_KEYWORD);
    // A request without the attribute matches no group.
    for (const char* group : {"all", "printer-description", "job-template"})
        if (requested && ippContainsString(requested, group)) return true;
    return false;
}

// The list holds its strings without owning them: these live for the process.
const std::vector<std::string>& VendorAttributeNames() {
    // Const once built, so no reallocation moves a string whose pointer a list holds.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const char* option : kVendorOptionNames)
            for (const char* suffix : {"", "-default", "-supported"})
                all.push_back(std::string(option) + suffix);
        return all;
    }();
    return names;
}

}  // namespace

void WidenByVendorAttributes(cups_array_t* requested, ipp_t* request) {
    // A null list stays null: starting one here would narrow an unfiltered answer.
    if (!requested || !NamesAGroup(request)) return;
    for (const std::string& name : VendorAttributeNames())
        if (!cupsArrayFind(requested, const_cast<char*>(name.c_str())))
            cupsArrayAdd(requested, const_cast<char*>(name.c_str()));
}

}  // namespace luma::app
