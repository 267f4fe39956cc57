// The driver's own attributes in every answer that asks for a group of
// attributes. libcups's ippCreateRequestedArray expands "all",
// "printer-description" and "job-template" into the names it knows, which
// are no vendor's, and PAPPL 1.3 answers from that list: "all" alone (no
// list: everything) shows the lumetra-* attributes, "all,media-col-database"
// (what CUPS asks when it makes a driverless queue) does not. lumetra-app
// widens the list by the vendor names before PAPPL reads it.
#pragma once

#include <cups/ipp.h>

namespace luma::app {

// Adds every lumetra-* attribute name (each option, its -default and its
// -supported) to `requested`, the list libcups made of `request`, when the
// request names a group. A printer or job without an option simply has no
// such attribute to answer with.
void WidenByVendorAttributes(cups_array_t* requested, ipp_t* request);

}  // namespace luma::app
