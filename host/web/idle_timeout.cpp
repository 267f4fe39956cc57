/*
 * Compares the time since the last sign of activity with a fixed limit; construction counts as the
 * first sign, and the mutex guards last_.
 */
#include "host/web/idle_timeout.h"

namespace luma::host::web {

IdleTimeout::IdleTimeout(Clock::duration limit, Now now)
    : limit_(limit), now_(now ? std::move(now) : Now([] { return Clock::now(); })), last_(now_()) {}

void IdleTimeout::Touch() {
    auto now = now_();
    std::lock_guard lock(mutex_);
    last_ = now;
}

bool IdleTimeout::Expired() const {
    auto now = now_();
    std::lock_guard lock(mutex_);
    return now - last_ >= limit_;
}

}  // namespace luma::host::web
