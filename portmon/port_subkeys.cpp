#include "portmon/port_subkeys.h"

#include "platform/error.h"

namespace luma::portmon {
namespace {

// Room for the longest key name the registry allows, and its terminator.
constexpr DWORD kNameChars = 256;
// More subkeys than any monitor key holds; the enumeration ends here whatever
// the registry answers.
constexpr DWORD kMaxSubkeys = 65536;

}  // namespace

PortSubkeys ReadPortSubkeys(HKEY key) {
    PortSubkeys read;
    std::u16string buffer(kNameChars, u'\0');
    for (DWORD index = 0; index < kMaxSubkeys; ++index) {
        DWORD size = kNameChars;
        const LONG result =
            RegEnumKeyExW(key, index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) break;
        // A name longer than any key name: no port of this monitor.
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) {
            read.names.clear();
            read.error = result;
            break;
        }
        read.names.emplace_back(buffer.data(), size);
    }
    return read;
}

}  // namespace luma::portmon
