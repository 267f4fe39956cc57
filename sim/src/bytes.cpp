/*
 * Converts bytes to lowercase hex text and hex text back to bytes.
 */
#include "sim/bytes.h"

#include <algorithm>

namespace luma::sim {

std::string ToHex(std::span<const std::uint8_t> bytes, std::size_t limit) {
    static constexpr char kDigits[] = "0123456789abcdef";
    // The limit counts bytes, not digits: 3 bytes with a limit of 2 give four digits.
    const std::size_t n = std::min(limit, bytes.size());
    std::string text;
    text.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return text;
}

// Spaces may stand between pairs but not inside one: "1b 40" gives 0x1B and 0x40, while "1 b"
// fails. Empty text succeeds with no bytes; on failure out keeps the pairs read so far.
bool ParseHex(std::string_view text, std::vector<std::uint8_t>& out) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    out.clear();
    int high = -1;
    for (char c : text) {
        if (c == ' ') {
            if (high >= 0) return false;
            continue;
        }
        int d = digit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + d));
            high = -1;
        }
    }
    return high < 0;
}

}  // namespace luma::sim
