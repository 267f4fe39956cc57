/*
 * Draws a token from the kernel's random source as hex text and checks a given text against it.
 */
#include "host/web/access_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

#include "error/error.h"

namespace luma::host::web {

std::string MakeAccessToken() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        // getrandom may give fewer bytes than asked or be interrupted, so each pass asks for the
        // rest after `got`.
        ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw Error::System("cannot read the system's random source for the address token");
        got += static_cast<std::size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (std::uint8_t b : bytes) {
        // The high half goes first: 0xa7 gives "a7".
        token += kHex[b >> 4];
        token += kHex[b & 15];
    }
    return token;
}

bool TokenMatches(std::string_view given, std::string_view token) {
    // Only the length is judged early; an empty token matches nothing, not even an empty text.
    if (given.size() != token.size() || token.empty()) return false;
    unsigned difference = 0;
    for (std::size_t i = 0; i < token.size(); ++i)
        difference |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(token[i]);
    return difference == 0;
}

}  // namespace luma::host::web
