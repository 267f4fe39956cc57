// The largest sheet the printers of this driver print: what a job stream
// from outside may claim for a page before it is refused.
#pragma once

namespace luma::host {

struct PrintableSheet {
    long headDots = 0;  // across the print head
    long feedDots = 0;  // along the feed
};

// The largest head and feed dots over every paper of every model in the
// driver's tables.
PrintableSheet LargestPrintableSheet();

}  // namespace luma::host
