#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/thread.h"
#include "runtime_test_support.h"

namespace {

using luma::clock::Clock;
using luma::testing::Event;

class ClockTest : public luma::testing::VirtualClockTest {};

TEST_F(ClockTest, SleepAloneJumpsToItsDeadline) {
    const ULONGLONG before = GetTickCount64();
    Sleep(180000);
    EXPECT_EQ(GetTickCount64() - before, 180000u);
    Sleep(1);
    EXPECT_EQ(GetTickCount64() - before, 180001u);
}

TEST_F(ClockTest, SleepZeroLetsNoTimePass) {
    const ULONGLONG before = GetTickCount64();
    Sleep(0);
    EXPECT_EQ(GetTickCount64(), before);
}

TEST_F(ClockTest, TickWrapsAfterThirtyTwoBits) {
    // The clock starts 100 ms before the 32-bit limit, at 0xFFFFFF9C. A sleep of 150 ms uses 100
    // to reach the wrap and 50 beyond it, so the short tick reads 50 and the long one 0x100000032.
    Clock::Instance().UseVirtualClock(0xFFFFFFFFull - 99);
    const DWORD start = GetTickCount();
    EXPECT_EQ(start, 0xFFFFFF9Cu);
    Sleep(150);
    EXPECT_EQ(GetTickCount(), 50u);
    EXPECT_EQ(GetTickCount64(), 0x100000032ull);
    // The unsigned difference stays right across the wrap; the order of the ticks does not.
    EXPECT_EQ(static_cast<DWORD>(GetTickCount() - start), 150u);
    EXPECT_LT(GetTickCount(), start);
}

// Lives on the test's stack, so the sleeper must end before the test returns. A wokeAt of 0 means
// the sleep has not ended yet.
struct SleeperState {
    HANDLE started = nullptr;
    ULONGLONG wokeAt = 0;
};

DWORD SleepOneSecond(LPVOID p) {
    auto* s = static_cast<SleeperState*>(p);
    SetEvent(s->started);
    Sleep(1000);
    s->wokeAt = GetTickCount64();
    return 0;
}

TEST_F(ClockTest, AdvanceEndsTheSleepsWhoseDeadlineItPasses) {
    Event started(true, false);
    SleeperState state{started.get()};
    HANDLE sleeper = CreateThread(nullptr, 0, SleepOneSecond, &state, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(started.get(), INFINITE), WAIT_OBJECT_0);
    // The event shows only that the thread is about to sleep. If Advance ran before the sleep
    // began, the deadline would be 1500 + 1000 and the sleeper would wake at 2500.
    Clock::Instance().WaitUntilOthersIdle();
    EXPECT_EQ(Elapsed(), 0u);
    // The main thread runs, so time moves only by Advance.
    EXPECT_TRUE(Clock::Instance().Advance(1500));
    EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
    // The deadline was 1000, but time moved in a single step to 1500, and that is what the sleeper
    // reads on waking.
    EXPECT_EQ(state.wokeAt - kStart, 1500u);
    EXPECT_EQ(Elapsed(), 1500u);
    CloseHandle(sleeper);
}

TEST_F(ClockTest, NewClockKeepsTheTimeASleepHasLeft) {
    Event started(true, false);
    SleeperState state{started.get()};
    HANDLE sleeper = CreateThread(nullptr, 0, SleepOneSecond, &state, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(started.get(), INFINITE), WAIT_OBJECT_0);
    Clock::Instance().WaitUntilOthersIdle();
    Clock::Instance().Advance(400);
    // After 400 of the 1000 ms, 600 are left. The new clock starts at 50000, so the sleep must end
    // at 50600.
    Clock::Instance().UseVirtualClock(50000);
    EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(state.wokeAt, 50600u);
    CloseHandle(sleeper);
    Clock::Instance().UseVirtualClock(kStart);
}

TEST_F(ClockTest, TimeStandsStillWhileAParticipantRuns) {
    Event started(true, false);
    SleeperState state{started.get()};
    HANDLE sleeper = CreateThread(nullptr, 0, SleepOneSecond, &state, 0, nullptr);
    ASSERT_NE(sleeper, nullptr);
    ASSERT_EQ(WaitForSingleObject(started.get(), INFINITE), WAIT_OBJECT_0);
    // The main thread is running (not waiting): however long it takes, the
    // sleeper's second does not pass.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    // Waiting for the others to be idle must end once the sleeper is blocked, without letting time
    // jump to the sleeper's deadline.
    Clock::Instance().WaitUntilOthersIdle();
    EXPECT_EQ(Elapsed(), 0u);
    EXPECT_EQ(state.wokeAt, 0u);
    // Now the main thread blocks as well and has no deadline, so the clock jumps to the sleeper's
    // at 1000.
    EXPECT_EQ(WaitForSingleObject(sleeper, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(state.wokeAt - kStart, 1000u);
    CloseHandle(sleeper);
}

TEST_F(ClockTest, ThreadOutsideThePlatformTakesPartWhileItSleeps) {
    Event done(false, false);
    std::thread outsider([&] {
        Sleep(500);
        SetEvent(done.get());
    });
    // Without a deadline of its own the main thread cannot let time jump
    // before the outsider's sleep has begun.
    EXPECT_EQ(WaitForSingleObject(done.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(Elapsed(), 500u);
    // TearDown waits only for threads made by CreateThread, so this one has to be joined here,
    // before the event it uses is closed.
    outsider.join();
}

struct PollerState {
    HANDLE nudge = nullptr;  // auto-reset
    int polls = 0;           // deadlines that ended its wait
    int nudges = 0;
};

// Polls every virtual hour for ever, as a monitor waits for a printer that
// stays busy; two nudges end it.
DWORD PollHourly(LPVOID p) {
    auto* s = static_cast<PollerState*>(p);
    while (s->nudges < 2) {
        if (WaitForSingleObject(s->nudge, 3600000) == WAIT_OBJECT_0)
            ++s->nudges;
        else
            ++s->polls;
    }
    return 0;
}

// A day of nothing but deadlines passes at once; after it the clock keeps
// the real clock's pace (an hour's poll would take an hour), so that a
// wait without end sleeps instead of spinning, and the next event (from a
// thread outside the participants) both wakes it at once and brings the
// jumps back for another day.
TEST_F(ClockTest, PastADayOfDeadlinesOnlyTheClockSleepsUntilTheNextEvent) {
    static_assert(luma::clock::kQuietHorizonMs == 24u * 3600000u);
    Event nudge(false, false);
    PollerState state{nudge.get()};
    HANDLE poller = CreateThread(nullptr, 0, PollHourly, &state, 0, nullptr);
    ASSERT_NE(poller, nullptr);
    std::thread outside([&] {
        for (int i = 0; i < 2; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            SetEvent(nudge.get());
        }
    });
    EXPECT_EQ(WaitForSingleObject(poller, INFINITE), WAIT_OBJECT_0);
    outside.join();
    CloseHandle(poller);
    // 24 polls in each day that an event began, none in the real fractions
    // of a second after it.
    EXPECT_EQ(state.polls, 48);
    EXPECT_LT(Elapsed(), 2 * luma::clock::kQuietHorizonMs + 3600000u);
}

// Uses no fixture, so it runs without a virtual clock. Advance must refuse, as real time cannot be
// pushed forward.
TEST(RealClockTest, TicksDoNotGoBackAndShortWaitsEnd) {
    Clock::Instance().UseRealClock();
    EXPECT_FALSE(Clock::Instance().IsVirtual());
    EXPECT_FALSE(Clock::Instance().Advance(10));
    const ULONGLONG first = GetTickCount64();
    Sleep(2);
    const ULONGLONG second = GetTickCount64();
    // Only the lower bound is checked, because a real sleep may last longer than asked.
    EXPECT_GE(second, first + 2);
    EXPECT_EQ(static_cast<DWORD>(second), static_cast<DWORD>(second & 0xFFFFFFFFu));
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(event, 3), WAIT_TIMEOUT);
    CloseHandle(event);
}

}  // namespace
