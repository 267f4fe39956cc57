/*
 * Converts text one unit at a time, keeping ASCII and replacing the rest, so the output never has
 * more elements than the input.
 */
#include "portmon/code_page.h"

namespace luma::portmon {

std::string ToSystemMultiByte(const std::u16string& text, std::size_t maxBytes) {
    std::string out;
    for (char16_t c : text) {
        if (out.size() >= maxBytes) break;
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::u16string FromSystemMultiByte(const std::uint8_t* bytes, std::size_t size,
                                   std::size_t maxChars) {
    std::u16string out;
    for (std::size_t i = 0; i < size && out.size() < maxChars && bytes[i] != 0; ++i)
        out.push_back(bytes[i] < 0x80 ? static_cast<char16_t>(bytes[i]) : u'\uFFFD');
    return out;
}

}  // namespace luma::portmon
