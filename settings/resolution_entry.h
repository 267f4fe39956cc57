// One resolution a paper can be printed at, with the page it gives.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::settings {

struct ResolutionEntry {
    SHORT widthDots;    // page width in dots, portrait
    SHORT heightDots;   // page height in dots, portrait
    SHORT xResolution;  // dots per inch
    SHORT yResolution;
    SHORT halfTurn;  // 1 = landscape pages go out turned by a half turn
};

inline constexpr std::size_t kResolutionEntryWords = 5;

}  // namespace luma::settings
