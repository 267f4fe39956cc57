/*
 * Makes platform threads out of detached pthreads and keeps the state behind the handle calls and
 * the thread service. CreateThread fills a ThreadRecord, lists it with the scheduler and makes it
 * a participant, then starts a pthread that runs RunThread. RunThread runs the caller's routine
 * and, under the scheduler's lock, stores the exit code, marks the record ended and wakes waiters.
 * The handle functions reach a record through FindThread, while the methods of Threads walk the
 * scheduler's list. A record is shared by that list, the handle's ThreadObject and the thread
 * itself, so it can outlive its handle.
 */
#include "platform/thread.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/error.h"
#include "platform/services/thread_service.h"
#include "thread_object.h"

namespace luma::runtime {
namespace {

// Carries the arguments across pthread_create, which passes one pointer only. CreateThread owns
// the block until the start succeeds; from then on RunThread does, and frees it on return.
struct StartBlock {
    std::shared_ptr<ThreadRecord> record;
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
};

void* RunThread(void* argument);

// Accepts the unbroken range from lowest to highest plus the two outliers, idle and time-critical.
// A number in a gap, such as 7, is refused.
bool ValidPriority(int priority) {
    return priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL ||
           (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST);
}

}  // namespace

// The pseudo handle names whichever thread asks, so it is resolved before the handle table is
// searched. The caller gets shared ownership: the record stays valid even if another thread closes
// the handle meanwhile.
std::shared_ptr<ThreadRecord> FindThread(HANDLE handle) {
    if (handle == kernel::kCurrentThreadPseudoHandle) return Scheduler::Get().CurrentShared();
    auto object = kernel::FindHandleAs<ThreadObject>(handle);
    return object ? object->Record() : nullptr;
}

namespace {

void* RunThread(void* argument) {
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(argument));
    Scheduler& scheduler = Scheduler::Get();
    DWORD code = 0;
    {
        // The record was made a participant by the creator already, so the
        // virtual clock cannot move between CreateThread and this point.
        scheduler.Adopt(block->record);
        // A routine that throws has no exit code to report, so the process stops here and the
        // record is never marked as ended normally.
        try {
            code = block->start(block->parameter);
        } catch (...) {
            std::fputs("lumetra: a thread ended with an exception\n", stderr);
            std::abort();
        }
    }
    auto lock = scheduler.Lock();
    // Exit code and running flag change under one hold of the lock, so whoever sees the thread
    // ended under that lock also sees its final code.
    block->record->exitCode = code;
    block->record->running = false;
    block->record->participation = 1;  // a scope the routine left open ends with it
    scheduler.Leave(*block->record);
    // Waits on the thread's handle and WaitForAll both depend on the running flag, so blocked
    // threads must be woken to look at it again.
    scheduler.Notify();
    return nullptr;
}

}  // namespace
}  // namespace luma::runtime

using luma::runtime::Scheduler;
using luma::runtime::ThreadRecord;

// Suspended creation is refused. On success the handle is returned and the thread may already be
// running, or even have ended, by then.
LUMA_API HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                             LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
    if (!start || (creationFlags & CREATE_SUSPENDED)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Scheduler& scheduler = Scheduler::Get();
    auto record = std::make_shared<ThreadRecord>();
    record->id = scheduler.NextThreadId();
    record->created = true;
    record->running = true;
    // GetExitCodeThread hands this value out until RunThread replaces it.
    record->exitCode = STILL_ACTIVE;
    // Snapshot reports the size that was asked for, not the larger default the thread may really
    // get: a request for 16 KB is recorded as 16384.
    record->stackSize = stackSize;

    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // A smaller stack than the system's default is never given: the
    // platform's own code and the sanitizers need their room.
    std::size_t defaultSize = 0;
    pthread_attr_getstacksize(&attributes, &defaultSize);
    if (stackSize > defaultSize) pthread_attr_setstacksize(&attributes, stackSize);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);

    auto block = std::make_unique<luma::runtime::StartBlock>();
    block->record = record;
    block->start = start;
    block->parameter = parameter;
    {
        // The record is listed before the thread starts, so a WaitForAll or Snapshot made from
        // then on includes it. A failed start has to undo both steps.
        auto lock = scheduler.Lock();
        scheduler.CreatedThreads().push_back(record);
        scheduler.Join(*record);
    }
    pthread_t thread;
    int failed = pthread_create(&thread, &attributes, luma::runtime::RunThread, block.get());
    pthread_attr_destroy(&attributes);
    if (failed) {
        // Takes back the listing and the participation; a participant with no thread behind it
        // would never block, and virtual time would stand still. The start block is freed by its
        // unique_ptr.
        auto lock = scheduler.Lock();
        record->running = false;
        record->exitCode = 0;
        scheduler.Leave(*record);
        auto& created = scheduler.CreatedThreads();
        std::erase(created, record);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block.release();  // the thread owns it now
    if (threadId) *threadId = record->id;
    return luma::kernel::AddHandle(std::make_shared<luma::runtime::ThreadObject>(record));
}

LUMA_API HANDLE GetCurrentThread() { return luma::kernel::kCurrentThreadPseudoHandle; }

LUMA_API DWORD GetCurrentThreadId() { return Scheduler::Get().Current().id; }

// The priority is stored in the record for later queries; no pthread call is made here. The handle
// is checked first, so a bad handle with a bad priority reports the handle.
LUMA_API BOOL SetThreadPriority(HANDLE thread, int priority) {
    auto record = luma::runtime::FindThread(thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!luma::runtime::ValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = Scheduler::Get().Lock();
    record->priority = priority;
    return TRUE;
}

LUMA_API int GetThreadPriority(HANDLE thread) {
    auto record = luma::runtime::FindThread(thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    auto lock = Scheduler::Get().Lock();
    return record->priority;
}

// A thread not made by CreateThread has no exit code of its own and is reported as still active,
// since its record's default of 0 would look like an ended thread.
LUMA_API BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
    auto record = luma::runtime::FindThread(thread);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto lock = Scheduler::Get().Lock();
    *exitCode = record->created ? record->exitCode : STILL_ACTIVE;
    return TRUE;
}

namespace luma::threads {

// The object is never deleted, so threads still running while the process exits can go on using
// it.
Threads& Threads::Instance() {
    static Threads* threads = new Threads;
    return *threads;
}

// Returns copies taken under the lock, oldest thread first. Ended threads are included until
// ForgetEnded drops them.
std::vector<ThreadInfo> Threads::Snapshot() const {
    auto& scheduler = runtime::Scheduler::Get();
    auto lock = scheduler.Lock();
    std::vector<ThreadInfo> out;
    for (const auto& record : scheduler.CreatedThreads())
        out.push_back(
            {record->id, record->priority, record->stackSize, record->running, record->exitCode});
    return out;
}

std::size_t Threads::RunningCount() const {
    auto& scheduler = runtime::Scheduler::Get();
    auto lock = scheduler.Lock();
    std::size_t running = 0;
    for (const auto& record : scheduler.CreatedThreads()) running += record->running ? 1 : 0;
    return running;
}

// Returns false only on a time-out. A thread made by CreateThread that calls this counts itself as
// running, so its wait can end only by the deadline.
bool Threads::WaitForAll(DWORD milliseconds) const {
    auto& scheduler = runtime::Scheduler::Get();
    auto lock = scheduler.Lock();
    runtime::WaitRequest request;
    // The condition takes no lock itself: the scheduler's mutex is already held for the wait and
    // is not recursive.
    request.condition = [&scheduler] {
        for (const auto& record : scheduler.CreatedThreads())
            if (record->running) return false;
        return true;
    };
    if (milliseconds != INFINITE) {
        // With INFINITE no deadline is set, so this wait gives the virtual clock nothing to jump
        // to.
        request.hasDeadline = true;
        request.deadline = scheduler.Now() + milliseconds;
    }
    return scheduler.Wait(lock, request) != runtime::kWaitTimedOut;
}

// Only the list's reference goes; an open handle still holds the record and can report the exit
// code.
void Threads::ForgetEnded() {
    auto& scheduler = runtime::Scheduler::Get();
    auto lock = scheduler.Lock();
    std::erase_if(scheduler.CreatedThreads(), [](const auto& record) { return !record->running; });
}

}  // namespace luma::threads
