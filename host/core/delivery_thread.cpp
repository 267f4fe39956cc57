/*
 * Runs DeliverJob on a platform thread and carries its outcome back to the owner. The thread works
 * on the object's own members, so the object must stay in place until the thread ends, which the
 * destructor ensures by waiting.
 */
#include "host/core/delivery_thread.h"

#include <exception>
#include <string>

#include "platform/error.h"
#include "platform/handle.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace luma::host {

DeliveryThread::DeliveryThread(DeliveryTarget target, std::unique_ptr<SpoolReader> spool,
                               DeliveryWatch watch)
    : target_(std::move(target)), spool_(std::move(spool)), watch_(std::move(watch)) {
    // Started last, when the members that Run uses are already set.
    thread_ = CreateThread(nullptr, 0, &DeliveryThread::Run, this, 0, nullptr);
    if (!thread_)
        throw Error::System("cannot start the delivery (error " + std::to_string(GetLastError()) +
                            ")");
}

DeliveryThread::~DeliveryThread() { Wait(); }

DWORD DeliveryThread::Run(LPVOID self) {
    auto* delivery = static_cast<DeliveryThread*>(self);
    // Nothing may leave a thread's start routine.
    try {
        DeliverJob(delivery->target_, *delivery->spool_, delivery->watch_);
    } catch (const Error& e) {
        delivery->failure_ = e;
    } catch (const std::exception& e) {
        delivery->failure_ = Error::System(e.what());
    } catch (...) {
        delivery->failure_ = Error::System("the delivery failed");
    }
    return 0;
}

bool DeliveryThread::Ended() const {
    // A zero timeout only asks for the state. After Wait the handle is null, which also counts as
    // ended.
    return !thread_ || WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0;
}

std::optional<luma::Error> DeliveryThread::Wait() {
    if (thread_) {
        // The failure is read only after this wait, so the two threads never use it at once.
        // Further calls skip the wait and return the same result.
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return failure_;
}

}  // namespace luma::host
