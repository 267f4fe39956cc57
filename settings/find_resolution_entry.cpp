/*
 * Scans a paper's entries in order until both resolutions match, so the first of several
 * duplicates wins and an empty list gives kNoResolutionEntry.
 */
#include "settings/find_resolution_entry.h"

namespace luma::settings {

int FindResolutionEntry(const PaperRecord& paper, SHORT xResolution, SHORT yResolution) {
    for (std::size_t i = 0; i < paper.EntryCount(); ++i) {
        const ResolutionEntry entry = paper.Entry(i);
        if (entry.xResolution == xResolution && entry.yResolution == yResolution)
            return static_cast<int>(i);
    }
    return kNoResolutionEntry;
}

}  // namespace luma::settings
