/*
 * Expands a template from left to right: plain characters are copied, and each conversion is
 * parsed for flag, width and letter, then rendered, padded and appended. Each known conversion
 * uses up one argument even when its kind does not fit, so the later ones keep their places.
 */
#include "format_text.h"

#include <vector>

namespace luma::framework {
namespace {

// Division yields the lowest digit first, hence the insertion at the front. The loop body runs at
// least once, so 0 gives "0".
std::u16string Digits(unsigned long value, unsigned base, bool upper) {
    const char16_t* digits = upper ? u"0123456789ABCDEF" : u"0123456789abcdef";
    std::u16string text;
    do {
        text.insert(text.begin(), digits[value % base]);
        value /= base;
    } while (value != 0);
    return text;
}

// Zeros go between the sign and the digits: "-5" at width 4 becomes "-005", or "  -5" with spaces.
// A longer text is never cut.
std::u16string Pad(std::u16string text, std::size_t width, bool zeros) {
    if (text.size() >= width) return text;
    std::size_t fill = width - text.size();
    if (zeros && !text.empty() && text[0] == u'-')
        return u"-" + std::u16string(fill, u'0') + text.substr(1);
    return std::u16string(fill, zeros ? u'0' : u' ') + text;
}

}  // namespace

std::u16string FormatText(const std::u16string& format,
                          std::initializer_list<FormatArgument> arguments) {
    std::vector<FormatArgument> args(arguments);
    std::size_t next = 0;
    std::u16string out;
    for (std::size_t i = 0; i < format.size() && out.size() < kLongestFormattedText; ++i) {
        char16_t c = format[i];
        // A percent sign that ends the template is copied as it is.
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        std::size_t j = i + 1;
        if (format[j] == u'%') {
            out += u'%';
            i = j;
            continue;
        }
        bool zeros = false;
        if (format[j] == u'0') {
            zeros = true;
            ++j;
        }
        std::size_t width = 0;
        // The test against 64 bounds the width at 639 (63, then a 9). In %1000d reading stops
        // after 100, and the next 0 is taken as the conversion letter.
        while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && width < 64) {
            width = width * 10 + static_cast<std::size_t>(format[j] - u'0');
            ++j;
        }
        // The template ended inside a conversion: everything from the percent sign on is copied.
        if (j >= format.size()) {
            out += format.substr(i);
            break;
        }
        char16_t conversion = format[j];
        const FormatArgument* arg = next < args.size() ? &args[next] : nullptr;
        std::u16string piece;
        switch (conversion) {
            case u'd':
            case u'i':
            case u'u':
            case u'x':
            case u'X':
                ++next;
                if (arg && std::holds_alternative<long>(*arg)) {
                    long value = std::get<long>(*arg);
                    // The mask keeps 32 bits even where long is wider, so -1 prints as FFFFFFFF.
                    // Signed values are negated as unsigned, which also works for the smallest
                    // long.
                    if (conversion == u'x' || conversion == u'X')
                        piece = Digits(static_cast<unsigned long>(value) & 0xFFFFFFFFul, 16,
                                       conversion == u'X');
                    else if (conversion == u'u')
                        piece = Digits(static_cast<unsigned long>(value) & 0xFFFFFFFFul, 10, false);
                    else
                        piece = value < 0 ? u"-" + Digits(0ul - static_cast<unsigned long>(value),
                                                          10, false)
                                          : Digits(static_cast<unsigned long>(value), 10, false);
                    piece = Pad(std::move(piece), width, zeros);
                }
                break;
            case u's':
                ++next;
                // Strings are padded with spaces even when the zero flag is given.
                if (arg && std::holds_alternative<std::u16string>(*arg))
                    piece = Pad(std::get<std::u16string>(*arg), width, false);
                break;
            default:
                // Not a conversion of ours: the text stays as written.
                piece = format.substr(i, j - i + 1);
                break;
        }
        out += piece;
        i = j;
    }
    // The loop tests the length only before each step, so the last piece may overshoot and is cut
    // here.
    if (out.size() > kLongestFormattedText) out.resize(kLongestFormattedText);
    return out;
}

}  // namespace luma::framework
