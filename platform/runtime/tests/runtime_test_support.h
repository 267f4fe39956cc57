// Shared set-up for the tests of the clock, threads and waits: each test runs
// on a fresh virtual clock with its main thread taking part in it, and ends
// only when every thread it started has ended.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/services/clock_service.h"
#include "platform/services/thread_service.h"
#include "platform/sync.h"

namespace luma::testing {

class VirtualClockTest : public ::testing::Test {
  protected:
    static constexpr std::uint64_t kStart = 1000000;

    void SetUp() override { clock::Clock::Instance().UseVirtualClock(kStart); }
    void TearDown() override {
        // Ten virtual minutes: a thread left blocked for ever fails the test
        // instead of hanging it.
        EXPECT_TRUE(threads::Threads::Instance().WaitForAll(600000))
            << "a thread of the test did not end";
        threads::Threads::Instance().ForgetEnded();
        clock::Clock::Instance().UseRealClock();
    }
    // Milliseconds since the test started, on the virtual clock.
    static std::uint64_t Elapsed() { return clock::Clock::Instance().Now() - kStart; }

    clock::ParticipantScope participant_;
};

// An event handle closed at the end of the scope.
class Event {
  public:
    Event(bool manualReset, bool initialState)
        : handle_(CreateEventW(nullptr, manualReset, initialState, nullptr)) {}
    ~Event() { CloseHandle(handle_); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

  private:
    HANDLE handle_;
};

}  // namespace luma::testing
