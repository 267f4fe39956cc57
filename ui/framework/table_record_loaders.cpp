/*
 * Reads signed 16-bit words, low byte first, from a record's bytes.
 */
#include "ui/framework/table_record_loaders.h"

namespace luma::framework {

std::optional<SHORT> WordRecord::Word(int index) const {
    // The whole word must fit: a size of 5 holds words 0 and 1.
    if (!data_ || index < 0 || static_cast<DWORD>(index) * 2 + 2 > size_) return std::nullopt;
    auto lo = data_[index * 2];
    auto hi = data_[index * 2 + 1];
    return static_cast<SHORT>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

}  // namespace luma::framework
