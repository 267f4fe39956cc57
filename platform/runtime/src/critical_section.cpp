/*
 * Implements a re-entrant lock on top of the scheduler's lock and waits. DebugInfo points to a
 * heap-allocated SectionState with the owner and depth; Initialize creates it, Delete frees it,
 * and the calls in between change it under the scheduler's lock. A free section is taken at once,
 * a held one is waited for in Scheduler::Wait, and the owner's last Leave wakes the waiters.
 */
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/sync.h"
#include "scheduler.h"

namespace luma::runtime {
namespace {

// A contended critical section is waited for through the scheduler, so that
// a thread queued behind a sleeping owner counts as waiting on the virtual clock.
class SectionState : public Waitable {
  public:
    bool IsSignaled(const ThreadRecord&) const override { return owner == nullptr; }
    void Acquire(ThreadRecord& waiter) override {
        owner = &waiter;
        recursion = 1;
    }

    const ThreadRecord* owner = nullptr;
    LONG recursion = 0;
    // Threads blocked in EnterCriticalSection; at zero the last Leave can skip the wake-up.
    int waiting = 0;
};

SectionState& StateOf(LPCRITICAL_SECTION section) {
    if (!section || !section->DebugInfo) {
        std::fputs("lumetra: critical section used before InitializeCriticalSection\n", stderr);
        std::abort();
    }
    return *static_cast<SectionState*>(section->DebugInfo);
}

void Mirror(LPCRITICAL_SECTION section, const SectionState& state) {
    section->RecursionCount = state.recursion;
    // -1 when free, otherwise the number of waiters at this moment: 0 for an owner alone, 2 with
    // two threads queued.
    section->LockCount = state.owner ? state.waiting : -1;
    section->OwningThread =
        state.owner ? reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(state.owner->id)) : nullptr;
}

}  // namespace
}  // namespace luma::runtime

using luma::runtime::Scheduler;

LUMA_API void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    auto* state = new (std::nothrow) luma::runtime::SectionState;
    if (!state) {
        std::fputs("lumetra: out of memory for a critical section\n", stderr);
        std::abort();
    }
    *section = CRITICAL_SECTION{};
    section->DebugInfo = state;
    section->LockCount = -1;
}

LUMA_API void EnterCriticalSection(LPCRITICAL_SECTION section) {
    auto& state = luma::runtime::StateOf(section);
    Scheduler& scheduler = Scheduler::Get();
    auto& self = scheduler.Current();
    auto lock = scheduler.Lock();
    // Re-entry must not reach the wait below, where the owner would wait for itself without end.
    if (state.owner == &self) {
        ++state.recursion;
    } else if (!state.owner) {
        state.Acquire(self);
    } else {
        ++state.waiting;
        luma::runtime::WaitRequest request;
        request.objects.push_back(&state);
        // There is no deadline, so this returns once the section was found free and Acquire,
        // called inside Wait under the same hold of the lock, has made this thread the owner.
        scheduler.Wait(lock, request);
        --state.waiting;
    }
    luma::runtime::Mirror(section, state);
}

LUMA_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    auto& state = luma::runtime::StateOf(section);
    Scheduler& scheduler = Scheduler::Get();
    auto& self = scheduler.Current();
    auto lock = scheduler.Lock();
    if (state.owner == &self) {
        ++state.recursion;
    } else if (!state.owner) {
        state.Acquire(self);
    } else {
        return FALSE;
    }
    luma::runtime::Mirror(section, state);
    return TRUE;
}

LUMA_API void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    auto& state = luma::runtime::StateOf(section);
    Scheduler& scheduler = Scheduler::Get();
    auto& self = scheduler.Current();
    auto lock = scheduler.Lock();
    if (state.owner != &self)
        return;  // not the owner's: the platform leaves this undefined; ignore it
    // After two Enters the depth is 2: the first Leave makes it 1 and keeps the owner, the second
    // makes it 0 and frees the section.
    if (--state.recursion == 0) {
        state.owner = nullptr;
        // Ownership is not handed over. The woken threads test again, and whichever thread gets
        // the scheduler's lock first takes the section, even one that was not queued.
        if (state.waiting > 0) scheduler.Notify();
    }
    luma::runtime::Mirror(section, state);
}

LUMA_API void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    if (!section || !section->DebugInfo) return;
    {
        auto lock = Scheduler::Get().Lock();
        delete static_cast<luma::runtime::SectionState*>(section->DebugInfo);
    }
    *section = CRITICAL_SECTION{};
}
