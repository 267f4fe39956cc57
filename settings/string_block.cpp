/*
 * Walks the length-prefixed entries of a string block up to the wanted index, checking each length
 * against the bytes left before stepping over it. The result points into the block and lives only
 * as long as it does.
 */
#include "settings/string_block.h"

#include <cstring>

namespace luma::settings {

std::optional<StringBlockEntry> FindStringInBlock(const void* block, std::size_t bytes, int index) {
    if (!block || index < 0) return std::nullopt;
    const BYTE* p = static_cast<const BYTE*>(block);
    const BYTE* end = p + bytes;
    for (int i = 0;; ++i) {
        if (end - p < 2) return std::nullopt;
        WORD count;
        std::memcpy(&count, p, sizeof count);
        p += 2;
        const std::size_t unitBytes = std::size_t{count} * 2;
        if (static_cast<std::size_t>(end - p) < unitBytes) return std::nullopt;
        if (i == index) {
            // An empty entry with more bytes after it is still returned, with count 0.
            if (count == 0 && p == end) return std::nullopt;
            return StringBlockEntry{p, count};
        }
        p += unitBytes;
    }
}

}  // namespace luma::settings
