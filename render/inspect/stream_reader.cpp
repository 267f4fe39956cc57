/*
 * Hands out consecutive views into the caller's bytes, which are not copied and must outlive them;
 * Take checks the length, so decoders can index up to the size they asked for.
 */
#include "render/inspect/stream_reader.h"

#include <algorithm>
#include <cstdio>

namespace luma::render::inspect {

std::span<const std::uint8_t> StreamReader::Take(std::size_t n, const char* what) {
    // Comparing with what is left avoids a sum that could overflow. The position stays put on a
    // throw, so the error names where the read began.
    if (n > Remaining())
        throw MalformedStream(at_, std::string("truncated ") + what + ": " + std::to_string(n) +
                                       " bytes needed, " + std::to_string(Remaining()) + " left");
    auto part = bytes_.subspan(at_, n);
    at_ += n;
    return part;
}

std::span<const std::uint8_t> StreamReader::Peek(std::size_t n) const {
    // Gives fewer bytes near the end, and none at it, instead of throwing.
    return bytes_.subspan(at_, std::min(n, Remaining()));
}

std::string Hex(std::span<const std::uint8_t> b, std::size_t count) {
    std::string out;
    char piece[4];
    for (std::size_t i = 0; i < std::min(count, b.size()); ++i) {
        // A space, two digits and the terminator just fill the four characters of `piece`.
        std::snprintf(piece, sizeof piece, i ? " %02X" : "%02X", b[i]);
        out += piece;
    }
    return out;
}

// An empty span counts as all zero.
bool AllZero(std::span<const std::uint8_t> b) {
    return std::all_of(b.begin(), b.end(), [](std::uint8_t v) { return v == 0; });
}

}  // namespace luma::render::inspect
