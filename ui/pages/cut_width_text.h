// The decimal text of a cut width in the Custom cut dialog: tenths of a
// millimetre shown with one decimal ("102.0"), and read back the same way.
#pragma once

#include <string>

#include "platform/types.h"

namespace luma::ui {

// 1020 -> "102.0", 250 -> "25.0", 5 -> ".5", 0 -> ".0".
std::u16string WidthText(SHORT tenths);

// "102.5" -> 1025, "102.57" -> 1025, "102" and "102." -> 1020, "" -> 0,
// "1.2.3" -> 12. Only the first 255 characters count. A number beyond the
// 16-bit range reads as the nearest bound, so it can never wrap into an
// allowed width.
SHORT ParseWidthText(const std::u16string& text);

}  // namespace luma::ui
