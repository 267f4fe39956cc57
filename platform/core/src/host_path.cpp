/*
 * Converts a name to UTF-8, then replaces its backslashes.
 */
#include "platform/services/host_path.h"

#include <string>

#include "platform/services/text.h"

namespace luma::files {

std::filesystem::path HostPath(std::u16string_view name) {
    std::string path = ToUtf8(name);
    // Going byte by byte works because multi-byte UTF-8 characters contain no byte below 0x80.
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace luma::files
