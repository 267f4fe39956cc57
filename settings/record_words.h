// The model and paper tables are arrays of signed 16-bit little-endian words
// inside a module's resources. Resource data carries no alignment promise,
// so words are read byte-wise.
#pragma once

#include <cstddef>
#include <cstring>

#include "platform/types.h"

namespace luma::settings {

class RecordWords {
  public:
    RecordWords() = default;
    RecordWords(const void* data, std::size_t bytes)
        : data_(static_cast<const BYTE*>(data)), count_(data ? bytes / 2 : 0) {}

    std::size_t Count() const { return count_; }
    // Words past the end read as 0, so a short record can never be read beyond its data.
    SHORT At(std::size_t index) const {
        if (index >= count_) return 0;
        SHORT value;
        std::memcpy(&value, data_ + 2 * index, sizeof value);
        return value;
    }

  private:
    const BYTE* data_ = nullptr;
    std::size_t count_ = 0;
};

}  // namespace luma::settings
