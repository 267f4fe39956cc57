// UTF-16 text helpers for the host, the tests and the platform itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/types.h"

namespace luma {

std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view utf8);
// Length of a zero-terminated UTF-16 text (0 for null).
std::size_t Utf16Length(const WCHAR* text);
// Compares without regard to letter case (ASCII and full-width Latin letters).
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

}  // namespace luma
