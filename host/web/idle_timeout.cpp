#include "host/web/idle_timeout.h"

#include <algorithm>

namespace luma::host::web {

IdleTimeout::IdleTimeout(Clock::duration limit, Now now)
    : limit_(limit), now_(now ? std::move(now) : Now([] { return Clock::now(); })), last_(now_()) {}

void IdleTimeout::Touch() {
    auto now = now_();
    std::lock_guard lock(mutex_);
    last_ = now;
}

bool IdleTimeout::Expired() const { return Left() == Clock::duration::zero(); }

IdleTimeout::Clock::duration IdleTimeout::Left() const {
    auto now = now_();
    std::lock_guard lock(mutex_);
    return std::max(limit_ - (now - last_), Clock::duration::zero());
}

}  // namespace luma::host::web
