// How long a write to the port's monitor has kept the job waiting, told while
// it waits: a monitor returns from WritePort only when the printer lets it
// (a printer busy for ever with the time-out off keeps it for ever), and the
// progress shows that wait as it goes, at 2, 4, 8, ... seconds, not only
// once the write is back. A thread of its own counts on the platform's
// clock; on the virtual clock the notices come in the same order in every
// run (the delivering thread has its turn first at each moment), none while
// a message box waits for its answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace luma::host {

class WriteWaitWatch {
  public:
    explicit WriteWaitWatch(std::function<void(std::uint64_t waitedMs)> notice);
    ~WriteWaitWatch();
    WriteWaitWatch(const WriteWaitWatch&) = delete;
    WriteWaitWatch& operator=(const WriteWaitWatch&) = delete;

    void WriteStarted();
    // No notice about the write comes after this returns.
    void WriteEnded();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace luma::host
