/*
 * Checks when events end waits, which waits use a signal up, and how much virtual time passes
 * meanwhile. Waits with a time-out of 0 serve as probes: they report the state at once, but a
 * successful probe also resets an auto-reset event. Where a second thread is involved, the main
 * thread's own blocking is what lets the clock run on to the next deadline.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/error.h"
#include "platform/services/kernel_object.h"
#include "platform/thread.h"
#include "runtime_test_support.h"

namespace {

using luma::testing::Event;

class EventTest : public luma::testing::VirtualClockTest {};

// The event starts set, so the first wait succeeds and uses the signal up. An event holds a state
// and not a count, so setting it twice still ends only one wait.
TEST_F(EventTest, AutoResetEventEndsOneWaitPerSet) {
    Event event(false, true);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "the first wait reset it";
    EXPECT_TRUE(SetEvent(event.get()));
    EXPECT_TRUE(SetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "two sets in a row are one";
}

TEST_F(EventTest, ManualResetEventStaysSetUntilReset) {
    Event event(true, false);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    SetEvent(event.get());
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    // The time-out is not used when the event is already set, which is why no time has passed at
    // the end of the test.
    EXPECT_EQ(WaitForSingleObject(event.get(), 5000), WAIT_OBJECT_0);
    ResetEvent(event.get());
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(Elapsed(), 0u);
}

// No other thread can run, so the clock jumps straight to the wait's own deadline, without
// overshoot.
TEST_F(EventTest, TimeOutOfThreeMinutesPassesExactly) {
    Event event(false, false);
    EXPECT_EQ(WaitForSingleObject(event.get(), 180000), WAIT_TIMEOUT);
    EXPECT_EQ(Elapsed(), 180000u);
}

struct Setter {
    HANDLE event;
    DWORD after;
};

// Sets the event after a delay in virtual milliseconds. The Setter belongs to the test, which has
// to wait for this thread before returning.
DWORD SetAfter(LPVOID p) {
    auto* s = static_cast<Setter*>(p);
    Sleep(s->after);
    SetEvent(s->event);
    return 0;
}

TEST_F(EventTest, WaitEndsWhenAnotherThreadSetsTheEvent) {
    Event event(false, false);
    Setter setter{event.get(), 90000};
    HANDLE thread = CreateThread(nullptr, 0, SetAfter, &setter, 0, nullptr);
    // Two deadlines are pending, the setter's at 90000 and this wait's at 180000. The clock stops
    // at the nearer one, and the event ends the wait there.
    EXPECT_EQ(WaitForSingleObject(event.get(), 180000), WAIT_OBJECT_0);
    EXPECT_EQ(Elapsed(), 90000u);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "auto-reset by the wait";
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST_F(EventTest, ManualResetEventReleasesEveryWaiter) {
    Event gate(true, false);
    // Each thread has its own slot for the wake-up time, so the slots need no lock; they are read
    // after the threads have ended.
    struct Waiter {
        HANDLE gate;
        ULONGLONG at = 0;
    } waiters[3] = {{gate.get()}, {gate.get()}, {gate.get()}};
    HANDLE threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = CreateThread(
            nullptr, 0,
            [](LPVOID p) -> DWORD {
                auto* w = static_cast<Waiter*>(p);
                DWORD r = WaitForSingleObject(w->gate, INFINITE);
                w->at = GetTickCount64();
                return r;
            },
            &waiters[i], 0, nullptr);
    // This sleep can end only when no participant can run. CreateThread has already made the three
    // threads participants, so they are all blocked on the gate when it opens at 3000.
    Sleep(3000);
    SetEvent(gate.get());
    EXPECT_EQ(WaitForMultipleObjects(3, threads, TRUE, 1000), WAIT_OBJECT_0);
    for (int i = 0; i < 3; ++i) {
        DWORD code = 0;
        GetExitCodeThread(threads[i], &code);
        // The thread returns the result of its wait as its exit code, so this shows that the gate
        // ended the wait.
        EXPECT_EQ(code, WAIT_OBJECT_0);
        EXPECT_EQ(waiters[i].at - kStart, 3000u);
        CloseHandle(threads[i]);
    }
}

TEST_F(EventTest, WaitForMultipleObjectsReportsTheFirstSignalled) {
    Event a(true, false), b(true, true), c(true, true);
    HANDLE all[3] = {a.get(), b.get(), c.get()};
    // Both b and c are set; the lower index wins, which gives 1.
    EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
    // Waiting for all fails on a alone and uses up the full 700 ms. The events are manual-reset,
    // so b and c are still set for the last wait.
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 700), WAIT_TIMEOUT);
    EXPECT_EQ(Elapsed(), 700u);
    SetEvent(a.get());
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_OBJECT_0);
}

// A wait for all must take its events in one step or not at all. If the failed wait had reset the
// first event, the single wait after it would time out.
TEST_F(EventTest, WaitAllTakesAutoResetEventsOnlyTogether) {
    Event one(false, true), two(false, false);
    HANDLE both[2] = {one.get(), two.get()};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(one.get(), 0), WAIT_OBJECT_0)
        << "a failed wait-all takes nothing";
    SetEvent(one.get());
    SetEvent(two.get());
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    // The successful wait has reset both events, so neither can end another wait.
    EXPECT_EQ(WaitForSingleObject(one.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(two.get(), 0), WAIT_TIMEOUT);
}

// A closed handle, a null handle and INVALID_HANDLE_VALUE all have to fail without blocking. A
// count of zero is an error in the parameters, not in a handle, and is reported as such.
TEST_F(EventTest, BadHandlesFail) {
    HANDLE closed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SetEvent(closed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ResetEvent(nullptr));
    EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForMultipleObjects(0, nullptr, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(CloseHandle(nullptr));
}

TEST_F(EventTest, HandlesDoNotLeak) {
    const auto before = luma::kernel::OpenHandleCount();
    {
        Event a(false, false), b(true, true);
        EXPECT_EQ(luma::kernel::OpenHandleCount(), before + 2);
    }
    EXPECT_EQ(luma::kernel::OpenHandleCount(), before);
}

}  // namespace
