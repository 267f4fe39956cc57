#include "host/core/spool_reader.h"

#include <algorithm>

namespace luma::host {

std::span<const std::uint8_t> MappedSpool::Piece(std::uint64_t offset, std::size_t most) {
    const auto bytes = file_.Bytes();
    if (offset >= bytes.size()) return {};
    return bytes.subspan(static_cast<std::size_t>(offset),
                         std::min<std::size_t>(most, bytes.size() - offset));
}

}  // namespace luma::host
