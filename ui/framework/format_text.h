// Formats a template text from the module's resources (a dialog's initial
// control text, a string) with typed arguments. It understands the
// conversions the templates use: %d, %s, %%, an optional zero flag and width
// (%3d, %04X) and %X/%x. A conversion without an argument, or with one of
// the wrong kind, is left out instead of reading memory that is not there,
// and the result is bounded like the platform's formatter (1024 units).
#pragma once

#include <initializer_list>
#include <string>
#include <variant>

#include "platform/types.h"

namespace luma::framework {

using FormatArgument = std::variant<long, std::u16string>;

inline constexpr std::size_t kLongestFormattedText = 1024;

std::u16string FormatText(const std::u16string& format,
                          std::initializer_list<FormatArgument> arguments);

}  // namespace luma::framework
