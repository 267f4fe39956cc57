// The one place where threads of the platform block: sleeps, waits on
// events and threads, and contended critical sections. Keeping them in one
// place under one lock is what lets the virtual clock know, at every moment,
// whether any participant can still run before the next deadline.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/services/clock_service.h"
#include "platform/services/kernel_object.h"
#include "platform/types.h"

namespace luma::runtime {

struct WaitRequest;

// One per thread that has touched the platform; those made by CreateThread
// also carry what GetExitCodeThread and the thread service report.
struct ThreadRecord {
    DWORD id = 0;
    int participation = 0;        // > 0: a participant of the virtual clock
    WaitRequest* wait = nullptr;  // what the thread is blocked on, if it is
    // Threads made by CreateThread
    bool created = false;
    bool running = false;
    DWORD exitCode = 0;
    int priority = 0;
    std::size_t stackSize = 0;
};

// Something a thread can wait for. Every member is used with the scheduler's
// lock held.
class Waitable : public kernel::KernelObject {
  public:
    virtual bool IsSignaled(const ThreadRecord& waiter) const = 0;
    // The wait that this object ended takes it (an auto-reset event resets).
    virtual void Acquire(ThreadRecord& waiter);
};

struct WaitRequest {
    std::vector<Waitable*> objects;
    bool waitAll = false;
    std::function<bool()> condition;  // instead of objects: ends the wait when true (index 0)
    bool untilOthersIdle = false;     // ends once every other participant is blocked
    bool hasDeadline = false;
    std::uint64_t deadline = 0;  // on the selected clock, in milliseconds
};

inline constexpr int kWaitTimedOut = -1;

class Scheduler {
  public:
    static Scheduler& Get();

    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(mutex_); }

    // Blocks until the request is met; returns the index of the object (or 0 for
    // the condition or the idle rule) or kWaitTimedOut. Lock held on entry and exit.
    int Wait(std::unique_lock<std::mutex>& lock, WaitRequest& request);
    // After any change that may end a wait. Lock held.
    void Notify() { changed_.notify_all(); }

    ThreadRecord& Current();
    // Makes a thread made by CreateThread know its record.
    void Adopt(std::shared_ptr<ThreadRecord> record);
    std::shared_ptr<ThreadRecord> CurrentShared();
    // A thread starts or stops taking part (CreateThread, ParticipantScope).
    // Lock held.
    void Join(ThreadRecord& thread);
    void Leave(ThreadRecord& thread);

    std::uint64_t Now() const;
    bool IsVirtual() const { return virtual_.load(std::memory_order_acquire); }
    void UseVirtual(std::uint64_t start);
    void UseReal();
    bool Advance(std::uint64_t milliseconds);

    // Threads made by CreateThread, oldest first. Lock held.
    std::vector<std::shared_ptr<ThreadRecord>>& CreatedThreads() { return created_; }
    DWORD NextThreadId();

  private:
    // A jump of the virtual clock beyond the quiet horizon: it is made when
    // the real clock reaches `due`.
    struct PacedJump {
        std::uint64_t to = 0;
        std::chrono::steady_clock::time_point due;
    };

    Scheduler() = default;
    // Participation without an event: a thread that waits takes part for
    // the time of its wait.
    void AddParticipation(ThreadRecord& thread);
    void RemoveParticipation(ThreadRecord& thread);
    // Something other than a deadline happened: the virtual clock may jump
    // at once again.
    void NoteEvent();
    bool Ready(const ThreadRecord& thread, const WaitRequest& request, int* index) const;
    bool OthersIdle(const ThreadRecord& self) const;
    // Virtual clock: when no participant can run, time jumps to the nearest deadline.
    void AdvanceIfAllBlocked();
    // A new clock: every pending deadline keeps the time it had left.
    void Rebase(std::uint64_t oldNow, std::uint64_t newNow);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<ThreadRecord*> participants_;
    std::vector<std::shared_ptr<ThreadRecord>> created_;
    std::atomic<bool> virtual_{false};
    std::atomic<std::uint64_t> virtualNow_{0};
    std::uint64_t lastEvent_ = 0;  // virtual time of the last event
    std::optional<PacedJump> paced_;
    std::atomic<DWORD> nextId_{0x100};
    int idleWaiters_ = 0;
};

}  // namespace luma::runtime
