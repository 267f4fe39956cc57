// The clock behind GetTickCount, Sleep and every wait with a time-out.
//
// Real clock: the machine's monotonic clock in milliseconds.
//
// Virtual clock (tests, benchmarks): time stands still while any participant
// runs, and jumps to the nearest deadline the moment every participant is
// sleeping or waiting for something that has not happened yet. Participants
// are the threads made by CreateThread (from creation to their end) and the
// threads that joined with ParticipantScope, such as a test's main thread. A
// thread that is not a participant counts as one only while it is inside a
// sleep or a wait. So a 180-second time-out passes in microseconds, and as
// long as the threads meet only through the platform's waits, events and
// locks, the same way every time.
//
// Time jumps at once only within kQuietHorizonMs of the last thing that was
// not a deadline: an event set, a lock handed on, a thread started or ended,
// Advance. That is longer than any wait the driver set designs (the longest,
// a port time-out of 32000 s, is under 9 hours); threads that have seen
// nothing but their own deadlines for longer can only be waiting for the
// world outside (a printer busy for ever with the time-out off, a person).
// The clock then goes at the real clock's pace, so that such a wait sleeps
// until its next deadline or the next event instead of spinning through the
// deadlines; the next event brings the jumps back.
//
// A thread that is blocked outside the platform (reading a terminal, in a
// mutex of its own) counts as running: time stands still meanwhile. A
// message box that waits for a person therefore freezes the virtual clock
// for everybody until it is answered.
//
// Select the clock before threads are started. Switching while a thread
// sleeps or waits keeps the time its deadline had left, on the new clock.
#pragma once

#include <cstdint>

namespace luma::clock {

inline constexpr std::uint64_t kQuietHorizonMs = 24ull * 60 * 60 * 1000;

class Clock {
  public:
    static Clock& Instance();

    void UseRealClock();
    // GetTickCount64 starts at startTick; GetTickCount gives its low 32 bits,
    // so a start of 0xFFFFFFFF - n wraps after n + 1 milliseconds.
    void UseVirtualClock(std::uint64_t startTick = 0);
    bool IsVirtual() const;

    // GetTickCount64 of the selected clock.
    std::uint64_t Now() const;
    // Virtual clock: moves time forward at once, ending every sleep and wait
    // whose deadline it passes. False (and nothing done) on the real clock.
    bool Advance(std::uint64_t milliseconds);
    // Virtual clock: blocks the caller, without letting time move, until every
    // other participant is sleeping or waiting (or has ended). Lets a test see
    // the state that the other threads reach before the next deadline.
    // Returns at once on the real clock.
    void WaitUntilOthersIdle();

  private:
    Clock() = default;
};

// Makes the calling thread a participant for the scope's lifetime (nests).
class ParticipantScope {
  public:
    ParticipantScope();
    ~ParticipantScope();
    ParticipantScope(const ParticipantScope&) = delete;
    ParticipantScope& operator=(const ParticipantScope&) = delete;
};

}  // namespace luma::clock
