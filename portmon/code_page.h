// Conversions between wide text and the system's multibyte code page, in
// which the printer reports its identity. The identities this monitor knows
// are ASCII; other characters become '?' and bytes above 0x7F U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace luma::portmon {

// At most maxBytes bytes.
std::string ToSystemMultiByte(const std::u16string& text, std::size_t maxBytes);
// Stops at the first zero byte or after maxChars characters.
std::u16string FromSystemMultiByte(const std::uint8_t* bytes, std::size_t size,
                                   std::size_t maxChars);

}  // namespace luma::portmon
