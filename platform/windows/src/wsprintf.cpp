// The platform's small printf for UTF-16 buffers.
#include <cstdarg>
#include <string>

#include "platform/window.h"

namespace {

// The most UTF-16 units a result can have, without the terminator.
constexpr std::size_t kLongest = 1024;

// Pads a field to its width and never shortens it. Zeros go between the sign and the digits: "-5"
// at width 4 becomes "-005". Left alignment wins over zeros.
void Put(std::u16string& out, const std::u16string& field, int width, bool left, bool zero) {
    std::size_t pad = width > 0 && static_cast<std::size_t>(width) > field.size()
                          ? static_cast<std::size_t>(width) - field.size()
                          : 0;
    if (left) {
        out += field;
        out.append(pad, u' ');
    } else if (zero && !field.empty() && field[0] == u'-') {
        out += u'-';
        out.append(pad, u'0');
        out.append(field, 1);
    } else {
        out.append(pad, zero ? u'0' : u' ');
        out += field;
    }
}

// Takes the digits from the lowest up and puts each in front. The loop runs once even for zero,
// which gives "0".
std::u16string Digits(unsigned long long value, unsigned base, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string out;
    do {
        out.insert(out.begin(), static_cast<char16_t>(set[value % base]));
        value /= base;
    } while (value);
    return out;
}

}  // namespace

// Builds the text in a string first and copies it at the end. No size is passed, so the caller's
// buffer must hold the result and its terminator.
LUMA_API int wsprintfW(LPWSTR buffer, LPCWSTR format, ...) {
    if (!buffer || !format) return 0;
    va_list args;
    va_start(args, format);
    std::u16string out;
    for (const WCHAR* p = format; *p && out.size() < kLongest; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        ++p;
        if (*p == u'%') {
            out += u'%';
            continue;
        }
        bool left = false, zero = false;
        // Flags may come in any order and repeat; # is accepted without effect.
        for (;; ++p) {
            if (*p == u'-')
                left = true;
            else if (*p == u'0')
                zero = true;
            else if (*p != u'#')
                break;
        }
        int width = 0;
        while (*p >= u'0' && *p <= u'9' && width < 1000) width = width * 10 + (*p++ - u'0');
        // -1 means no precision was given, while "%.s" sets 0 and prints nothing. It is applied to
        // strings alone.
        int precision = -1;
        if (*p == u'.') {
            precision = 0;
            ++p;
            while (*p >= u'0' && *p <= u'9' && precision < 1000)
                precision = precision * 10 + (*p++ - u'0');
        }
        while (*p == u'l' || *p == u'h' || *p == u'w') ++p;
        std::u16string field;
        switch (*p) {
            case u'd':
            case u'i': {
                int v = va_arg(args, int);
                // Widened before the sign is turned, as the lowest int has no positive counterpart
                // in 32 bits.
                long long wide = v;
                field = wide < 0 ? u"-" + Digits(static_cast<unsigned long long>(-wide), 10, false)
                                 : Digits(static_cast<unsigned long long>(wide), 10, false);
                break;
            }
            case u'u':
                field = Digits(va_arg(args, unsigned), 10, false);
                break;
            case u'x':
                field = Digits(va_arg(args, unsigned), 16, false);
                break;
            case u'X':
                field = Digits(va_arg(args, unsigned), 16, true);
                break;
            case u'c':
                field = std::u16string(1, static_cast<char16_t>(va_arg(args, int)));
                break;
            case u's':
            case u'S': {
                const WCHAR* s = va_arg(args, const WCHAR*);
                field = s ? std::u16string(s) : std::u16string(u"(null)");
                if (precision >= 0 && field.size() > static_cast<std::size_t>(precision))
                    field.resize(static_cast<std::size_t>(precision));
                // Strings are padded with spaces even if the format asks for zeros.
                zero = false;
                break;
            }
            // The format ended inside a field. Stepping back lets the loop's own ++p land on the
            // terminator and stop.
            case 0:
                --p;
                continue;
            default:
                // An unknown letter prints itself and takes no argument.
                field = std::u16string(1, *p);
                break;
        }
        Put(out, field, width, left, zero);
    }
    va_end(args);
    // The loop checks the length between fields, so the last field can run past the limit and is
    // cut here.
    if (out.size() > kLongest) out.resize(kLongest);
    out.copy(buffer, out.size());
    buffer[out.size()] = 0;
    return static_cast<int>(out.size());
}
