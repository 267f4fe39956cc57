/*
 * Converts widths to text and back on digits alone, without floating point. WidthText sets a point
 * before the last digit; ParseWidthText takes it out again and reads an integer. What the first
 * writes, the second therefore reads back unchanged.
 */
#include "ui/pages/cut_width_text.h"

#include <limits>

namespace luma::ui {
namespace {
constexpr std::size_t kLongestWidthText = 255;
}

std::u16string WidthText(SHORT tenths) {
    long value = tenths;
    std::u16string digits;
    bool negative = value < 0;
    unsigned long magnitude =
        negative ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // Runs at least once, so zero still has a digit to put the point before.
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    digits.insert(digits.end() - 1, u'.');
    if (negative) digits.insert(digits.begin(), u'-');
    return digits;
}

SHORT ParseWidthText(const std::u16string& input) {
    std::u16string text = input.substr(0, kLongestWidthText);
    std::size_t point = text.find(u'.');
    if (point == std::u16string::npos) {
        text += u'0';
    } else if (point + 1 < text.size()) {
        // The first decimal replaces the point and the rest is cut off: "102.57" becomes "1025".
        text[point] = text[point + 1];
        text.resize(point + 1);
    } else {
        text[point] = u'0';
    }
    std::size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    long value = 0;
    // Once past the bound the value stops growing, at 10485759 at most, which fits a 32-bit long.
    constexpr long kBound = 1L << 20;  // far beyond 16 bits; saturated below
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < kBound) value = value * 10 + (text[i] - u'0');
    if (negative) value = -value;
    if (value > std::numeric_limits<SHORT>::max()) return std::numeric_limits<SHORT>::max();
    if (value < std::numeric_limits<SHORT>::min()) return std::numeric_limits<SHORT>::min();
    return static_cast<SHORT>(value);
}

}  // namespace luma::ui
