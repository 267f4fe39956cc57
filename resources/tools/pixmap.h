// The `icon` and `bitmap` statements of a resource script: a picture drawn
// as text, one string per row (top row first), one character per pixel,
// after a palette of (character, 0xRRGGBB) pairs:
//
//   icon 105 {
//     "." 0xFF00FF  "#" 0x000000  "w" 0xFFFFFF
//     "................................"
//     ...                                   (32 rows of 32)
//   }
//
// Both compile to a BITMAPINFOHEADER (40 bytes) and 24-bit bottom-up pixels
// (blue, green, red; rows padded to 4 bytes). An icon (type 3) is 32 x 32;
// magenta 0xFF00FF is its transparent colour. A bitmap (type 2) has any size.
#pragma once

#include <cstdint>
#include <vector>

#include "lrc_lexer.h"

namespace lumarc {

// Reads the statement after "icon" (square32 true) or "bitmap"; returns the id and the bytes.
std::pair<std::uint32_t, std::vector<std::uint8_t>> CompilePixmap(Lexer& lex, bool square32);

// The device-independent bitmap of top-down rows of 0xRRGGBB pixels.
std::vector<std::uint8_t> Dib24(int width, const std::vector<std::vector<std::uint32_t>>& rows);

}  // namespace lumarc
