/*
 * Implements events and the wait functions on top of the handle table and the scheduler. A wait
 * turns its handles into objects, lists them in one WaitRequest and blocks in Scheduler::Wait,
 * which tests IsSignaled and calls Acquire on what ended the wait. Setting and resetting take the
 * same scheduler lock, so a change cannot slip between a waiter's test and its falling asleep.
 */
#include <memory>
#include <vector>

#include "platform/error.h"
#include "platform/sync.h"
#include "scheduler.h"
#include "thread_object.h"

namespace luma::runtime {
namespace {

class EventObject : public Waitable {
  public:
    EventObject(bool manualReset, bool signaled) : manualReset_(manualReset), signaled_(signaled) {}
    bool IsSignaled(const ThreadRecord&) const override { return signaled_; }
    void Acquire(ThreadRecord&) override {
        // Runs under the same hold of the lock as the test, so of two threads waiting for an
        // auto-reset event one takes the signal and the other finds it gone.
        if (!manualReset_) signaled_ = false;
    }
    void Set(bool signaled) { signaled_ = signaled; }

  private:
    const bool manualReset_;
    bool signaled_;  // guarded by the scheduler's lock
};

std::shared_ptr<Waitable> FindWaitable(HANDLE handle) {
    if (handle == kernel::kCurrentThreadPseudoHandle) {
        return std::make_shared<ThreadObject>(Scheduler::Get().CurrentShared());
    }
    return kernel::FindHandleAs<Waitable>(handle);
}

BOOL SetState(HANDLE handle, bool signaled) {
    // An open handle to another kind of object fails the cast and is reported like a handle that
    // is not open.
    auto event = kernel::FindHandleAs<EventObject>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Scheduler& scheduler = Scheduler::Get();
    auto lock = scheduler.Lock();
    event->Set(signaled);
    // A reset cannot end a wait, so it wakes nobody.
    if (signaled) scheduler.Notify();
    return TRUE;
}

}  // namespace
}  // namespace luma::runtime

using luma::runtime::Scheduler;

LUMA_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR) {
    return luma::kernel::AddHandle(
        std::make_shared<luma::runtime::EventObject>(manualReset != FALSE, initialState != FALSE));
}

LUMA_API BOOL SetEvent(HANDLE event) { return luma::runtime::SetState(event, true); }

LUMA_API BOOL ResetEvent(HANDLE event) { return luma::runtime::SetState(event, false); }

LUMA_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                      DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !objects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // Held for the time of the wait, so that a CloseHandle meanwhile cannot free them.
    std::vector<std::shared_ptr<luma::runtime::Waitable>> held;
    luma::runtime::WaitRequest request;
    for (DWORD i = 0; i < count; ++i) {
        auto object = luma::runtime::FindWaitable(objects[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        request.objects.push_back(object.get());
        held.push_back(std::move(object));
    }
    request.waitAll = waitAll != FALSE;
    Scheduler& scheduler = Scheduler::Get();
    // Declared after the held references and so released before them: an object whose last
    // reference goes here is not destroyed under the lock.
    auto lock = scheduler.Lock();
    if (milliseconds != INFINITE) {
        request.hasDeadline = true;
        // A time-out of 0 is a poll: the deadline is already reached, but Ready tests the objects
        // first, so a signalled one still wins over WAIT_TIMEOUT.
        request.deadline = scheduler.Now() + milliseconds;
    }
    int index = scheduler.Wait(lock, request);
    return index == luma::runtime::kWaitTimedOut ? WAIT_TIMEOUT
                                                 : WAIT_OBJECT_0 + static_cast<DWORD>(index);
}

LUMA_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    return WaitForMultipleObjects(1, &object, FALSE, milliseconds);
}
