// Cancel-Job for the job on its way to the printer. PAPPL 1.3 marks a
// processing job cancelled the moment Cancel-Job arrives and ends it
// "canceled" whatever its printer already did, and gives a driver no say.
// lumetra-app therefore takes the call to papplJobCancel itself (CancelJob):
// for the job being delivered it cancels the delivery (PrintJob::Cancel,
// from the Cancel-Job thread: nothing more reaches the printer after the
// piece under way) and waits for what the printer did. Only a job whose delivery stopped
// is cancelled in PAPPL; one whose printer had already been told to print
// ends completed, with a message that the cancel came too late. Every other
// job is cancelled by PAPPL as it is.
#pragma once

#include <pappl/pappl.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace luma::host {
class PrintJob;
}

namespace luma::app {

// A job's cancel, shared by its session and the Cancel-Job thread, so that
// either may outlive the other.
class CancelSwitch {
  public:
    explicit CancelSwitch(pappl_job_t* job) : job_(job) {}
    // The job's PrintJob once it exists (nullptr when it is gone): a cancel
    // asked before is passed on at once.
    void Attach(luma::host::PrintJob* print);
    bool Requested() const;
    // What the job came to, from its session: `printed`, the printer took
    // the whole job. A cancelled job that did not print is cancelled in
    // PAPPL here, before the session hands the job back to PAPPL.
    void Decide(bool printed);
    // From the Cancel-Job thread: cancels and waits for the outcome. True
    // when the job printed all the same.
    bool CancelTooLate();

  private:
    pappl_job_t* job_;
    mutable std::mutex mutex_;
    std::condition_variable decided_;
    luma::host::PrintJob* print_ = nullptr;
    bool requested_ = false;
    bool done_ = false;
    bool printed_ = false;
};

// The job whose session holds the turn (one at a time), while it lives.
class RunningJob {
  public:
    RunningJob(pappl_job_t* job, std::shared_ptr<CancelSwitch> cancel);
    ~RunningJob();
    RunningJob(const RunningJob&) = delete;
    RunningJob& operator=(const RunningJob&) = delete;
};

// PAPPL's papplJobCancel as lumetra-app has it (pappl_interposers.cpp).
void CancelJob(pappl_job_t* job);

// The message a job that printed despite its cancel ends with.
inline constexpr char kCancelTooLate[] =
    "Printed: the cancel came too late, the printer had already been told to print.";

}  // namespace luma::app
