// Glyphs from FreeType: the face a font and a text map to, its metrics at a
// pixel size, and antialiased glyph images.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "device_context.h"

namespace luma::gdi::detail {

// Which of the two faces, at which size. Western faces map to DejaVu Sans;
// Japanese faces, and any text with CJK characters, to Noto Sans CJK JP.
struct TextStyle {
    bool cjk = false;
    bool bold = false;
    bool underline = false;
    int ppem = 11;  // the glyphs' size
    // The cell: pixels above and below the baseline that a line takes.
    int ascent = 10;
    int descent = 3;
};

struct Glyph {
    int left = 0;  // from the pen position
    int top = 0;   // above the baseline
    int width = 0;
    int rows = 0;
    int advance = 0;  // whole pixels
    std::vector<std::uint8_t> coverage;
};

bool IsCjkCharacter(char32_t c);
bool IsJapaneseFace(std::u16string_view face);
TextStyle StyleFor(const FontData& font, std::u16string_view text);

// False when the font files cannot be found or read; `error` then says which.
bool FontsAvailable(std::string* error);
// The glyph of one character (a missing one falls back to the other face);
// null when no font could be loaded.
const Glyph* GlyphOf(const TextStyle& style, char32_t c);

// Characters of UTF-16 text, surrogate pairs joined.
std::u32string Decode(std::u16string_view text);

}  // namespace luma::gdi::detail
