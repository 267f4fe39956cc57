// String tables are kept in blocks of 16: block id = string id / 16 + 1, and
// each block is 16 entries of (16-bit unit count, that many UTF-16 units).
#pragma once

#include <cstddef>
#include <optional>

#include "platform/types.h"

namespace luma::settings {

inline constexpr int kStringType = 6;
inline constexpr int kStringsPerBlock = 16;

constexpr int StringBlockId(WORD stringId) { return stringId / kStringsPerBlock + 1; }
constexpr int StringBlockIndex(WORD stringId) { return stringId % kStringsPerBlock; }

struct StringBlockEntry {
    const BYTE* units;  // `count` UTF-16 units, little-endian, possibly unaligned
    std::size_t count;
};

// Entry `index` of a block. Nothing when the block ends before the entry, when
// the entry's units run past the block's end, or when the entry is empty and
// ends the block (the platform's way of saying the last string is absent).
std::optional<StringBlockEntry> FindStringInBlock(const void* block, std::size_t bytes, int index);

}  // namespace luma::settings
