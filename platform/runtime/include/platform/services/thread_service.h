// What tests and the host see of the threads made by CreateThread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace luma::threads {

struct ThreadInfo {
    DWORD id = 0;
    int priority = 0;           // as last set with SetThreadPriority
    std::size_t stackSize = 0;  // as asked for in CreateThread (0: default)
    bool running = false;
    DWORD exitCode = 0;  // STILL_ACTIVE while running
};

class Threads {
  public:
    static Threads& Instance();

    // Every thread made by CreateThread since the last Forget, oldest first,
    // also those whose handles were closed.
    std::vector<ThreadInfo> Snapshot() const;
    std::size_t RunningCount() const;
    // Waits (on the selected clock) until no thread made by CreateThread runs.
    // False when `milliseconds` passed first; INFINITE waits without limit.
    bool WaitForAll(DWORD milliseconds) const;
    // Drops the records of ended threads (tests).
    void ForgetEnded();

  private:
    Threads() = default;
};

}  // namespace luma::threads
