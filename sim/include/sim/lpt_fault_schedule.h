// Decides which scenario fault of the LPT/USB model shapes a status reply or
// a write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/scenario.h"

namespace luma::sim {

struct LptCounters {
    std::uint64_t requests = 0;  // status requests so far, this one included
    std::uint64_t blocks = 0;
    std::uint64_t bytes = 0;
    std::uint64_t prints = 0;
    // Prints whose print phase is over: at once for the plain print command,
    // at the end command for a status print. "afterPrints" counts these, so
    // that a fault after a print is not spent while the host still waits for
    // the print itself.
    std::uint64_t printsDone = 0;
};

class LptFaultSchedule {
  public:
    LptFaultSchedule() = default;
    explicit LptFaultSchedule(std::vector<LptFault> faults);

    struct Reply {
        bool silent = false;
        std::vector<std::uint8_t> bytes;
    };
    // For a status request; empty when no fault answers it. `afterDeviceId`
    // tells that the request comes straight after a device-ID query.
    std::optional<Reply> NextReply(const LptCounters& counters, bool afterDeviceId);

    // For a write of `offered` bytes: how many the printer takes now.
    std::size_t Accept(const LptCounters& counters, std::size_t offered);

  private:
    struct Entry {
        LptFault fault;
        std::int64_t remaining = 0;
        std::uint64_t given = 0;  // replies counted towards untilRetry
        std::uint64_t cycle = 0;  // replies given, for cycling through them
        bool done = false;
    };
    static bool Armed(const LptFault& fault, const LptCounters& counters);
    void Spend(Entry& entry, bool counts);
    std::vector<Entry> entries_;
};

}  // namespace luma::sim
