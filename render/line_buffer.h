// A scratch buffer from the platform's global memory, freed when it goes.
#pragma once

#include "platform/memory.h"
#include "platform/types.h"

namespace luma::render {

class LineBuffer {
  public:
    explicit LineBuffer(SIZE_T bytes)
        : data_(static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, bytes))), size_(bytes) {}
    ~LineBuffer() {
        if (data_) GlobalFree(data_);
    }
    LineBuffer(const LineBuffer&) = delete;
    LineBuffer& operator=(const LineBuffer&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    BYTE* Data() const { return data_; }
    SIZE_T Size() const { return size_; }

  private:
    BYTE* data_;
    SIZE_T size_;
};

}  // namespace luma::render
