/*
 * Converts between UTF-16 and UTF-8 and compares UTF-16 names without regard to case. Both
 * converters go through one code point at a time and put U+FFFD in place of input they reject, so
 * bad text gives a readable result instead of an error. Callers that need to know about damaged
 * input must look for it themselves.
 */
#include "platform/services/text.h"

namespace luma {

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
        // length check lets a high surrogate end the text without reading past it.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate cannot be written as UTF-8
        }
        // The size of the code point sets the number of bytes, each later byte carrying six bits:
        // U+3042 becomes E3 81 82.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::u16string ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0xFFFD;
        std::size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            n = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 4;
            cp = c & 0x07;
        }
        // A length of 1 is valid only for ASCII; a stray continuation byte also arrives here with
        // n at 1 and is turned down. Longer sequences must fit in the remaining text.
        bool ok = n == 1 ? c < 0x80 : i + n <= utf8.size();
        for (std::size_t k = 1; ok && k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(utf8[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // Skips just one byte after an error, so decoding picks up again at the very next byte: a
        // text ending in E3 81 gives two U+FFFD.
        if (!ok) {
            cp = 0xFFFD;
            n = 1;
        }
        // Splits into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits give D83D and
        // lower ten DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += n;
    }
    return out;
}

// Counts UTF-16 units, so a surrogate pair counts as two.
std::size_t Utf16Length(const WCHAR* text) {
    std::size_t n = 0;
    if (text)
        while (text[n]) ++n;
    return n;
}

namespace {
// Both alphabets keep capitals 0x20 below small letters: 0x61 becomes 0x41, 0xFF41 becomes 0xFF21.
// Half-width and full-width forms stay different.
char16_t Fold(char16_t c) {
    if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 0x20);
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 0x20);  // full-width Latin
    return c;
}
}  // namespace

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    // Folding maps one unit to one unit, so texts of different length cannot match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

}  // namespace luma
