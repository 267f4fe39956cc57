// How long the mechanism is busy with a print, on the platform clock.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace luma::sim {

class PrintTimer {
  public:
    void Start(std::uint32_t milliseconds) {
        duration_ = milliseconds;
        started_ = GetTickCount();
    }
    // Unsigned tick differences stay right across the wrap of the 32-bit tick.
    bool Busy() const { return duration_ != 0 && GetTickCount() - started_ < duration_; }

  private:
    std::uint32_t duration_ = 0;
    DWORD started_ = 0;
};

}  // namespace luma::sim
