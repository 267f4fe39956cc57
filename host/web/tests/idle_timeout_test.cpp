/*
 * Checks the idle limit against a clock moved by hand, so fifteen minutes pass without waiting.
 */
#include "host/web/idle_timeout.h"

#include <gtest/gtest.h>

namespace luma::host::web {
namespace {

using namespace std::chrono_literals;

struct FakeClock {
    IdleTimeout::Clock::time_point now{};
    // The reader keeps a pointer to this clock, so the clock must outlive the IdleTimeout; each
    // test declares it first.
    IdleTimeout::Now Reader() {
        return [this] { return now; };
    }
};

TEST(IdleTimeout, EndsFifteenMinutesAfterTheLastRequest) {
    FakeClock clock;
    IdleTimeout idle(15min, clock.Reader());
    clock.now += 14min + 59s;
    EXPECT_FALSE(idle.Expired());
    EXPECT_EQ(idle.Left(), 1s);
    clock.now += 1s;
    EXPECT_TRUE(idle.Expired());
    EXPECT_EQ(idle.Left(), 0s);
    clock.now += 1min;
    EXPECT_EQ(idle.Left(), 0s) << "never less than nothing";
}

TEST(IdleTimeout, EachRequestStartsTheWaitAgain) {
    FakeClock clock;
    IdleTimeout idle(15min, clock.Reader());
    // Each step of 10 minutes stays under the 15 allowed, but without Touch the second would
    // already reach 20.
    for (int i = 0; i < 10; ++i) {
        clock.now += 10min;
        idle.Touch();
    }
    clock.now += 14min;
    EXPECT_FALSE(idle.Expired()) << "100 minutes in, but only 14 since the last request";
    clock.now += 1min;
    EXPECT_TRUE(idle.Expired());
}

}  // namespace
}  // namespace luma::host::web
