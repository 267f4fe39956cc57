// Text conversion of the graphics engine into the system's multi-byte code
// page, Windows-1252 on this platform.
#include <array>

#include "platform/engine.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToCodePage(char16_t unit) {
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) return static_cast<char>(unit);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == unit) return static_cast<char>(0x80 + i);
    return '?';
}

}  // namespace

void EngUnicodeToMultiByteN(LPSTR MultiByteString, ULONG MaxBytesInMultiByteString,
                            PULONG BytesInMultiByteString, PWSTR UnicodeString,
                            ULONG BytesInUnicodeString) {
    ULONG count = 0;
    if (MultiByteString && UnicodeString) {
        const ULONG units = BytesInUnicodeString / sizeof(WCHAR);
        count = units < MaxBytesInMultiByteString ? units : MaxBytesInMultiByteString;
        for (ULONG i = 0; i < count; ++i) MultiByteString[i] = ToCodePage(UnicodeString[i]);
    }
    if (BytesInMultiByteString) *BytesInMultiByteString = count;
}
