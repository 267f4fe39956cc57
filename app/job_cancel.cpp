#include "job_cancel.h"

#include <dlfcn.h>

#include <chrono>

#include "host/core/print_job.h"
#include "queue_order.h"

namespace luma::app {
namespace {

struct Running {
    std::mutex mutex;
    pappl_job_t* job = nullptr;
    std::shared_ptr<CancelSwitch> cancel;
};

Running& Current() {
    static Running running;
    return running;
}

// A printer waiting for paper answers a cancel at its message; one printing
// its sheet when the printing ends. Past this the cancel is left to PAPPL.
constexpr auto kOutcomeBound = std::chrono::seconds(120);

using CancelFunction = void (*)(pappl_job_t*);

CancelFunction PapplCancel() {
    static const CancelFunction next =
        reinterpret_cast<CancelFunction>(dlsym(RTLD_NEXT, "papplJobCancel"));
    return next;
}

}  // namespace

void CancelSwitch::Attach(luma::host::PrintJob* print) {
    std::lock_guard lock(mutex_);
    print_ = print;
    if (print_ && requested_) print_->Cancel();
}

bool CancelSwitch::Requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

void CancelSwitch::Decide(bool printed) {
    bool cancelInPappl = false;
    {
        std::lock_guard lock(mutex_);
        if (done_) return;
        done_ = true;
        printed_ = printed;
        print_ = nullptr;
        cancelInPappl = requested_ && !printed;
    }
    if (cancelInPappl)
        if (CancelFunction next = PapplCancel()) next(job_);
    decided_.notify_all();
}

bool CancelSwitch::CancelTooLate() {
    std::unique_lock lock(mutex_);
    requested_ = true;
    if (print_) print_->Cancel();
    if (!decided_.wait_for(lock, kOutcomeBound, [this] { return done_; })) {
        lock.unlock();
        if (CancelFunction next = PapplCancel()) next(job_);
        return false;
    }
    return printed_;
}

RunningJob::RunningJob(pappl_job_t* job, std::shared_ptr<CancelSwitch> cancel) {
    Running& r = Current();
    std::lock_guard lock(r.mutex);
    r.job = job;
    r.cancel = std::move(cancel);
}

RunningJob::~RunningJob() {
    Running& r = Current();
    std::lock_guard lock(r.mutex);
    r.job = nullptr;
    r.cancel.reset();
}

void CancelJob(pappl_job_t* job) {
    Running& r = Current();
    std::shared_ptr<CancelSwitch> cancel;
    {
        // Under the lock a session that starts now sees the cancel in PAPPL.
        std::lock_guard lock(r.mutex);
        if (!job || job != r.job) {
            // Not while a look for the next job starts one: PAPPL would start
            // a job it picked just before, its document gone.
            const auto noStart = NoJobStarting();
            if (CancelFunction next = PapplCancel()) next(job);
            return;
        }
        cancel = r.cancel;
    }
    // The session cancels a job that did not print in PAPPL itself; its
    // "Printed." is set before the outcome, so this message stands.
    if (cancel->CancelTooLate()) {
        papplJobSetMessage(job, "%s", kCancelTooLate);
        papplLogJob(job, PAPPL_LOGLEVEL_INFO, "%s", kCancelTooLate);
    }
}

}  // namespace luma::app
