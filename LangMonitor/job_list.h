// Job entries: allocation, the newest job of a port, and ending jobs.
#pragma once

#include <utility>

#include "LangMonitor/lang_port.h"

namespace luma::langmon {

// A zero-filled entry with a copy of the printer name; null when out of memory.
LangJob* CreateJob(LPCWSTR printerName);
// Drops one reference; the last one frees the entry (its printer handle must
// have been closed by then).
void ReleaseJob(LangJob* job);

// A counted reference to a job entry, valid even if the job is ended meanwhile.
class JobRef {
  public:
    JobRef() = default;
    explicit JobRef(LangJob* job) : job_(job) {}
    ~JobRef() {
        if (job_) ReleaseJob(job_);
    }
    JobRef(JobRef&& other) noexcept : job_(std::exchange(other.job_, nullptr)) {}
    JobRef& operator=(JobRef&& other) noexcept {
        if (this != &other) {
            if (job_) ReleaseJob(job_);
            job_ = std::exchange(other.job_, nullptr);
        }
        return *this;
    }
    JobRef(const JobRef&) = delete;
    JobRef& operator=(const JobRef&) = delete;

    LangJob* get() const { return job_; }
    LangJob* operator->() const { return job_; }
    explicit operator bool() const { return job_ != nullptr; }

  private:
    LangJob* job_ = nullptr;
};

// The port's newest job, or an empty reference when none is listed.
JobRef NewestJob(LangPort* port);

// Links a job at the head of the port's list (under the monitor lock).
void LinkJob(LangPort* port, LangJob* job);

// Job id kEveryJob ends the whole list; another id ends the oldest entry with
// that id and every entry older than it. Each ended entry, newest first, is
// reported with JOB_CONTROL_LAST_PAGE_EJECTED, its printer closed and freed.
inline constexpr DWORD kEveryJob = 0xFFFFFFFFu;
void EndJobs(LangPort* port, DWORD jobId);

// Detaches the whole list (under the lock) for EndJobs-style reporting later.
LangJob* DetachAllJobs(LangPort* port);
// Reports, closes and frees a detached chain, newest first.
void ReportEndedJobs(LangJob* chain);

// Frees every entry of the port without job control (the port is closing).
void FreeAllJobs(LangPort* port);

}  // namespace luma::langmon
