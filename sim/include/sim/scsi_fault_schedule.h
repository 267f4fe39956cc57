// Decides, command by command, which scenario fault of the SCSI model answers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/scenario.h"

namespace luma::sim {

class ScsiFaultSchedule {
  public:
    ScsiFaultSchedule() = default;
    explicit ScsiFaultSchedule(std::vector<ScsiFault> faults);

    // Called once for every command block; the first armed fault that
    // matches the opcode answers it. `commandNumber` counts from 1.
    std::optional<ScsiFault> Next(std::uint64_t commandNumber, std::uint8_t opcode,
                                  std::uint64_t prints);

    static bool Matches(const ScsiFault& fault, std::uint8_t opcode);

  private:
    struct Entry {
        ScsiFault fault;
        std::uint64_t matches = 0;
        std::int64_t remaining = 0;
        bool reported = false;
        bool done = false;
    };
    std::vector<Entry> entries_;
};

}  // namespace luma::sim
