/*
 * Blocks and wakes the platform's threads under one mutex and one condition variable, and moves
 * the virtual clock. A blocking thread hands Wait a request, which stays linked from its record
 * while it loops: test the request, let time jump if nobody can run, sleep until notified.
 * Whatever may end a wait therefore has to change state under the lock and then notify, so that
 * each waiter tests its own request again. Switching clocks shifts pending deadlines, so waits
 * carry on across the change.
 */
#include "scheduler.h"

#include <algorithm>
#include <chrono>

namespace luma::runtime {
namespace {

std::uint64_t MonotonicMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A thread that leaves without ending its participation (a scope that was
// never closed) must not hold the virtual clock still for ever.
struct CurrentThreadSlot {
    std::shared_ptr<ThreadRecord> record;
    // Participants are kept as raw pointers, so the record has to leave the list before this slot
    // lets go of it. Setting the count to 1 makes the single Leave enough, however many scopes
    // were still open.
    ~CurrentThreadSlot() {
        if (!record || record->created) return;
        Scheduler& scheduler = Scheduler::Get();
        auto lock = scheduler.Lock();
        if (record->participation > 0) {
            record->participation = 1;
            scheduler.Leave(*record);
        }
    }
};

thread_local CurrentThreadSlot currentThread;

}  // namespace

void Waitable::Acquire(ThreadRecord&) {}

Scheduler& Scheduler::Get() {
    // Never destroyed: threads may still run while the process exits.
    static Scheduler* scheduler = new Scheduler;
    return *scheduler;
}

DWORD Scheduler::NextThreadId() { return nextId_.fetch_add(4, std::memory_order_relaxed); }

std::shared_ptr<ThreadRecord> Scheduler::CurrentShared() {
    if (!currentThread.record) {
        auto record = std::make_shared<ThreadRecord>();
        record->id = NextThreadId();
        currentThread.record = std::move(record);
    }
    return currentThread.record;
}

ThreadRecord& Scheduler::Current() { return *CurrentShared(); }

// Has to run on the new thread itself, since the slot is thread-local, and before that thread
// first asks for its record; otherwise CurrentShared makes a second one with another id.
void Scheduler::Adopt(std::shared_ptr<ThreadRecord> record) {
    currentThread.record = std::move(record);
}

void Scheduler::Join(ThreadRecord& thread) {
    NoteEvent();
    AddParticipation(thread);
}

void Scheduler::Leave(ThreadRecord& thread) {
    // Noted before the removal, because removing the last running participant can move time at
    // once, and the quiet horizon must count from the moment of leaving.
    NoteEvent();
    RemoveParticipation(thread);
}

void Scheduler::AddParticipation(ThreadRecord& thread) {
    if (thread.participation++ == 0) participants_.push_back(&thread);
}

void Scheduler::RemoveParticipation(ThreadRecord& thread) {
    // Nested joins only count: 2 to 1 keeps the thread in the list, 1 to 0 takes it out. A surplus
    // leave is ignored.
    if (thread.participation <= 0 || --thread.participation > 0) return;
    participants_.erase(std::remove(participants_.begin(), participants_.end(), &thread),
                        participants_.end());
    Notify();
    AdvanceIfAllBlocked();
}

void Scheduler::NoteEvent() {
    lastEvent_ = virtualNow_.load(std::memory_order_acquire);
    paced_.reset();
}

std::uint64_t Scheduler::Now() const {
    if (virtual_.load(std::memory_order_acquire))
        return virtualNow_.load(std::memory_order_acquire);
    return MonotonicMilliseconds();
}

void Scheduler::Rebase(std::uint64_t oldNow, std::uint64_t newNow) {
    for (ThreadRecord* thread : participants_) {
        WaitRequest* request = thread->wait;
        if (!request || !request->hasDeadline) continue;
        // With the old clock at 5000, a deadline of 8000 has 3000 left and becomes 3100 on a clock
        // starting at 100. A deadline already passed becomes the new present and ends its wait at
        // the next test.
        std::uint64_t left = request->deadline > oldNow ? request->deadline - oldNow : 0;
        request->deadline = newNow + left;
    }
}

void Scheduler::UseVirtual(std::uint64_t start) {
    auto lock = Lock();
    const std::uint64_t before = Now();
    // Stored before the flag, because Now reads both without the lock: a reader that sees the
    // virtual clock on also sees its start value.
    virtualNow_.store(start, std::memory_order_release);
    virtual_.store(true, std::memory_order_release);
    Rebase(before, start);
    NoteEvent();
    Notify();
}

void Scheduler::UseReal() {
    auto lock = Lock();
    const std::uint64_t before = Now();
    virtual_.store(false, std::memory_order_release);
    Rebase(before, Now());
    paced_.reset();
    Notify();
}

bool Scheduler::Advance(std::uint64_t milliseconds) {
    auto lock = Lock();
    if (!IsVirtual()) return false;
    virtualNow_.fetch_add(milliseconds, std::memory_order_acq_rel);
    NoteEvent();
    Notify();
    return true;
}

bool Scheduler::OthersIdle(const ThreadRecord& self) const {
    for (const ThreadRecord* other : participants_) {
        if (other == &self) continue;
        if (!other->wait) return false;
        // Skipping other idle waiters keeps two of them from waiting for each other, and keeps
        // Ready and this method from calling each other without end.
        if (other->wait->untilOthersIdle) continue;
        int index = 0;
        // A thread whose wait can already end counts as running, even if it has not woken yet.
        if (Ready(*other, *other->wait, &index)) return false;
    }
    return true;
}

bool Scheduler::Ready(const ThreadRecord& thread, const WaitRequest& request, int* index) const {
    if (request.untilOthersIdle) {
        *index = 0;
        return !IsVirtual() || OthersIdle(thread);
    }
    // Called with the lock held, so the condition must not take it again. Conditions and objects
    // are tested before the deadline: an event set at the very moment of the time-out still wins.
    if (request.condition) {
        if (request.condition()) {
            *index = 0;
            return true;
        }
    } else if (!request.objects.empty()) {
        if (request.waitAll) {
            bool all =
                std::all_of(request.objects.begin(), request.objects.end(),
                            [&](const Waitable* object) { return object->IsSignaled(thread); });
            if (all) {
                *index = 0;
                return true;
            }
        } else {
            for (std::size_t i = 0; i < request.objects.size(); ++i) {
                if (request.objects[i]->IsSignaled(thread)) {
                    *index = static_cast<int>(i);
                    return true;
                }
            }
        }
    }
    if (request.hasDeadline && Now() >= request.deadline) {
        *index = kWaitTimedOut;
        return true;
    }
    return false;
}

void Scheduler::AdvanceIfAllBlocked() {
    if (!IsVirtual() || participants_.empty()) return;
    std::uint64_t next = UINT64_MAX;
    for (const ThreadRecord* thread : participants_) {
        const WaitRequest* request = thread->wait;
        if (!request || request->untilOthersIdle) return;
        int index = 0;
        // Someone can already go on, so time must not run past what that thread is about to do.
        if (Ready(*thread, *request, &index)) return;
        if (request->hasDeadline) next = std::min(next, request->deadline);
    }
    if (next == UINT64_MAX) return;  // every participant waits for another thread
    // Cannot wrap: no request is ready here, so each deadline lies after the present, which is
    // never before the last event.
    if (next - lastEvent_ > clock::kQuietHorizonMs) {
        const auto now = std::chrono::steady_clock::now();
        // A pace already set for the same deadline keeps its due time; starting anew at each
        // wake-up would push the jump back again and again.
        if (!paced_ || paced_->to != next)
            paced_ = PacedJump{next, now + std::chrono::milliseconds(next - Now())};
        if (now < paced_->due) return;  // the waiters sleep until it is due
        paced_.reset();
    }
    // Stops at the nearest deadline only: with waits ending at 1500 and 181000, time becomes 1500
    // and the second thread sleeps on.
    virtualNow_.store(next, std::memory_order_release);
    Notify();
}

int Scheduler::Wait(std::unique_lock<std::mutex>& lock, WaitRequest& request) {
    ThreadRecord& self = Current();
    // A thread outside the participants takes part for the time of its wait,
    // so that its own sleep can end on the virtual clock.
    AddParticipation(self);
    self.wait = &request;
    if (request.untilOthersIdle) ++idleWaiters_;
    // This thread's blocking may be just what an idle waiter is waiting for, and nothing else
    // would wake it to look.
    if (idleWaiters_ > 0) Notify();
    int index = kWaitTimedOut;
    for (;;) {
        if (Ready(self, request, &index)) break;
        if (IsVirtual()) {
            AdvanceIfAllBlocked();
            if (Ready(self, request, &index)) break;
            if (paced_)
                changed_.wait_until(lock, paced_->due);
            else
                changed_.wait(lock);
        } else if (request.hasDeadline) {
            // The deadline converts directly because the real clock counts from the epoch of
            // steady_clock. Early wake-ups just go round the loop, which also picks the other
            // branch after a change of clock.
            changed_.wait_until(lock, std::chrono::steady_clock::time_point(
                                          std::chrono::milliseconds(request.deadline)));
        } else {
            changed_.wait(lock);
        }
    }
    // Taken under the same hold of the lock as the successful test, so two waiters cannot both
    // consume one auto-reset event. A timed-out wait takes nothing, and waitAll never takes only
    // some of its objects.
    if (index >= 0 && !request.untilOthersIdle && !request.condition) {
        if (request.waitAll) {
            for (Waitable* object : request.objects) object->Acquire(self);
        } else if (static_cast<std::size_t>(index) < request.objects.size()) {
            request.objects[static_cast<std::size_t>(index)]->Acquire(self);
        }
    }
    if (request.untilOthersIdle) --idleWaiters_;
    // A wait that something other than its deadline ended is an event.
    if (index != kWaitTimedOut && !request.untilOthersIdle) NoteEvent();
    self.wait = nullptr;
    // A thread that joined only for this wait drops out here, which may let time move for the
    // rest. A lasting participant stays listed with no wait, and so holds time still while it
    // runs.
    RemoveParticipation(self);
    return index;
}

}  // namespace luma::runtime
