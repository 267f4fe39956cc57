// The browser front end ends when nobody has asked it anything for a while
// (the person closed the tab, or walked away): a deadline that every request
// pushes back. The clock is given, so tests move time instead of waiting.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>

namespace luma::host::web {

class IdleTimeout {
  public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;

    // Without `now`, the machine's monotonic clock.
    explicit IdleTimeout(Clock::duration limit, Now now = {});

    // A request came in.
    void Touch();
    // True once `limit` has passed since the last Touch (or since made).
    bool Expired() const;
    // How long until then (zero once expired).
    Clock::duration Left() const;

  private:
    Clock::duration limit_;
    Now now_;
    mutable std::mutex mutex_;
    Clock::time_point last_;
};

}  // namespace luma::host::web
