// Where the job stream goes. Every piece of the stream is written through
// one of these; the printer's output keeps the write latch of the instance.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace luma::render {

struct DeviceInstance;

class StreamOutput {
  public:
    virtual ~StreamOutput() = default;
    // Writes the bytes in one call while the latch is open, nothing once it
    // is closed. Returns whether the latch is still open afterwards.
    virtual bool Write(const void* data, DWORD size) = 0;
    virtual bool Ok() const = 0;
    // `count` lines of `size` bytes, `stride` bytes apart from `first`, one
    // write each, as Write would write them.
    virtual bool WriteLines(const BYTE* first, DWORD size, std::ptrdiff_t stride, LONG count) {
        for (LONG k = 0; k < count; ++k)
            if (!Write(first + k * stride, size)) return false;
        return true;
    }
};

// WritePrinter on the instance's printer handle: a failed write, or one that
// takes fewer bytes than asked, closes the latch (streamOk = 0) for the rest
// of the document.
class PrinterOutput final : public StreamOutput {
  public:
    explicit PrinterOutput(DeviceInstance& instance) : instance_(instance) {}
    bool Write(const void* data, DWORD size) override;
    bool Ok() const override;
    bool WriteLines(const BYTE* first, DWORD size, std::ptrdiff_t stride, LONG count) override;

  private:
    DeviceInstance& instance_;
};

}  // namespace luma::render
