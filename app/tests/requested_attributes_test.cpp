/*
 * Checks which attribute names a printer query ends up asking for once WidenByVendorAttributes has
 * run. Requested turns a comma-separated string into an IPP request, has libcups make the list and
 * widens it; the tests then look names up in the result.
 */
#include "requested_attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace luma::app {
namespace {

// The list PAPPL answers from, made of requested-attributes as libcups
// makes it and widened as lumetra-app widens it.
struct Requested {
    explicit Requested(const std::string& names) {
        request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        // The empty string only creates the attribute. Setting value 0 replaces it, and each
        // following index adds one more value.
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                     "");
        ipp_attribute_t* attr = ippFindAttribute(request, "requested-attributes", IPP_TAG_KEYWORD);
        std::size_t start = 0;
        for (int i = 0; start <= names.size(); ++i) {
            // After the last name find returns npos, which min brings down to the string's length;
            // start then passes the end and the loop stops.
            const std::size_t comma = std::min(names.find(',', start), names.size());
            ippSetString(request, &attr, i, names.substr(start, comma - start).c_str());
            start = comma + 1;
        }
        list = ippCreateRequestedArray(request);
        WidenByVendorAttributes(list, request);
    }
    ~Requested() {
        cupsArrayDelete(list);
        ippDelete(request);
    }
    bool Has(const char* name) const {
        // libcups gives a null list for "all" alone, and Has then answers false for every name.
        return list && cupsArrayFind(list, const_cast<char*>(name));
    }

    ipp_t* request;
    cups_array_t* list;
};

TEST(RequestedAttributes, AGroupWithMoreNamesAlsoAsksForTheVendorAttributes) {
    for (const char* names :
         {"all,media-col-database", "job-template,printer-state", "printer-description"}) {
        Requested requested(names);
        EXPECT_TRUE(requested.Has("lumetra-multi-cut-supported")) << names;
        EXPECT_TRUE(requested.Has("lumetra-multi-cut-default")) << names;
        EXPECT_TRUE(requested.Has("lumetra-colour-adjustment-supported")) << names;
        EXPECT_TRUE(requested.Has("lumetra-sharpness-coefficient")) << names;  // a job's own
    }
    // Widening adds to the list and keeps the names it already held.
    Requested all("all,media-col-database");
    EXPECT_TRUE(all.Has("media-col-database"));
    EXPECT_TRUE(all.Has("printer-state"));
}

TEST(RequestedAttributes, AllAloneAndPlainNamesStayAsTheyAre) {
    Requested all("all");
    EXPECT_EQ(all.list, nullptr);  // PAPPL's everything
    Requested names("printer-state,media-default");
    EXPECT_FALSE(names.Has("lumetra-multi-cut-supported"));
    EXPECT_TRUE(names.Has("media-default"));
}

}  // namespace
}  // namespace luma::app
