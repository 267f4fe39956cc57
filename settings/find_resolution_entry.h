// The one search that ties a resolution to a paper.
#pragma once

#include "settings/paper_record.h"

namespace luma::settings {

inline constexpr int kNoResolutionEntry = -1;

// Index of the first entry (in list order) printing at x by y dots per inch,
// or kNoResolutionEntry.
int FindResolutionEntry(const PaperRecord& paper, SHORT xResolution, SHORT yResolution);

}  // namespace luma::settings
