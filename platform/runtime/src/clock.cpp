/*
 * Forwards the tick, sleep and clock-selection calls to the single Scheduler, which holds the
 * selected clock and the lock around waiting threads. A sleep is a wait without objects: the code
 * takes the lock, fills a WaitRequest and blocks in Scheduler::Wait until the deadline has passed.
 */
#include "platform/clock.h"

#include <thread>

#include "platform/services/clock_service.h"
#include "scheduler.h"

using luma::runtime::Scheduler;

LUMA_API DWORD GetTickCount() { return static_cast<DWORD>(Scheduler::Get().Now()); }

LUMA_API ULONGLONG GetTickCount64() { return Scheduler::Get().Now(); }

LUMA_API void Sleep(DWORD milliseconds) {
    Scheduler& scheduler = Scheduler::Get();
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    auto lock = scheduler.Lock();
    luma::runtime::WaitRequest request;
    if (milliseconds != INFINITE) {
        request.hasDeadline = true;
        // Computed under the lock that Wait keeps until the request is registered, so a clock
        // switch cannot fall in between and leave the deadline on the old clock.
        request.deadline = scheduler.Now() + milliseconds;
    }
    scheduler.Wait(lock, request);
}

namespace luma::clock {

Clock& Clock::Instance() {
    static Clock* clock = new Clock;
    return *clock;
}

void Clock::UseRealClock() { Scheduler::Get().UseReal(); }
void Clock::UseVirtualClock(std::uint64_t startTick) { Scheduler::Get().UseVirtual(startTick); }
bool Clock::IsVirtual() const { return Scheduler::Get().IsVirtual(); }
std::uint64_t Clock::Now() const { return Scheduler::Get().Now(); }
bool Clock::Advance(std::uint64_t milliseconds) { return Scheduler::Get().Advance(milliseconds); }

void Clock::WaitUntilOthersIdle() {
    Scheduler& scheduler = Scheduler::Get();
    if (!scheduler.IsVirtual()) return;
    auto lock = scheduler.Lock();
    luma::runtime::WaitRequest request;
    request.untilOthersIdle = true;
    scheduler.Wait(lock, request);
}

ParticipantScope::ParticipantScope() {
    Scheduler& scheduler = Scheduler::Get();
    luma::runtime::ThreadRecord& self = scheduler.Current();
    auto lock = scheduler.Lock();
    scheduler.Join(self);
}

ParticipantScope::~ParticipantScope() {
    Scheduler& scheduler = Scheduler::Get();
    luma::runtime::ThreadRecord& self = scheduler.Current();
    auto lock = scheduler.Lock();
    // Closing the outermost scope can make virtual time jump, since the remaining participants may
    // all be waiting.
    scheduler.Leave(self);
}

}  // namespace luma::clock
