/*
 * Keeps a port's jobs as a singly linked list, newest first, with a reference count in each entry.
 * Links change under the monitor lock, while reporting to the spooler and freeing work on chains
 * already detached from the list. The list owns one reference, so an entry taken through NewestJob
 * outlives its removal.
 */
#include "LangMonitor/job_list.h"

#include <cstring>
#include <new>

#include "LangMonitor/monitor_state.h"
#include "platform/spooler.h"

namespace luma::langmon {
namespace {

std::size_t TextLength(LPCWSTR text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

void CloseJobPrinter(LangJob* job) {
    if (job->printer) ClosePrinter(job->printer);
    job->printer = nullptr;
}

}  // namespace

LangJob* CreateJob(LPCWSTR printerName) {
    std::size_t length = TextLength(printerName);
    // Record and name share one block: a 5-character name adds 6 x 2 = 12 bytes. The zero fill
    // supplies the terminator, which the copy below leaves out.
    std::size_t bytes = sizeof(LangJob) + (length + 1) * sizeof(WCHAR);
    void* raw = ::operator new(bytes, std::nothrow);
    if (!raw) return nullptr;
    std::memset(raw, 0, bytes);
    auto* job = new (raw) LangJob{};
    job->printerName = reinterpret_cast<LPWSTR>(static_cast<BYTE*>(raw) + sizeof(LangJob));
    std::memcpy(job->printerName, printerName, length * sizeof(WCHAR));
    return job;
}

void ReleaseJob(LangJob* job) {
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // entry was built by placement new, hence the explicit destructor call.
    if (job->references.fetch_sub(1) == 1) {
        job->~LangJob();
        ::operator delete(static_cast<void*>(job));
    }
}

JobRef NewestJob(LangPort* port) {
    MonitorLockGuard lock;
    LangJob* job = port->jobs;
    // Counted while the lock is held; otherwise EndJobs could free the entry between reading the
    // head and adding the reference.
    if (job) job->references.fetch_add(1);
    return JobRef(job);
}

void LinkJob(LangPort* port, LangJob* job) {
    MonitorLockGuard lock;
    job->next = port->jobs;
    port->jobs = job;
}

LangJob* DetachAllJobs(LangPort* port) {
    MonitorLockGuard lock;
    return std::exchange(port->jobs, nullptr);
}

void ReportEndedJobs(LangJob* chain) {
    // Job control goes to the spooler after the lock is left: the spooler may
    // call back into its listeners, which must not find the monitor locked.
    while (chain) {
        LangJob* next = chain->next;
        // Another holder may still have this entry, and must not follow its link to one freed
        // later in the loop.
        chain->next = nullptr;
        SetJobW(chain->printer, chain->jobId, 0, nullptr, JOB_CONTROL_LAST_PAGE_EJECTED);
        CloseJobPrinter(chain);
        ReleaseJob(chain);
        chain = next;
    }
}

void EndJobs(LangPort* port, DWORD jobId) {
    LangJob* chain = nullptr;
    {
        MonitorLockGuard lock;
        if (jobId == kEveryJob) {
            chain = std::exchange(port->jobs, nullptr);
        } else {
            // The oldest entry with the id: the last match along the list.
            LangJob** link = nullptr;
            for (LangJob** at = &port->jobs; *at; at = &(*at)->next)
                if ((*at)->jobId == jobId) link = at;
            // Cutting at the link takes the match and its whole tail. With ids 7, 5, 5, 3 and
            // jobId 5, the second 5 and the 3 go, while 7 and the first 5 stay. Without a match
            // the chain is null and nothing is reported.
            if (link) chain = std::exchange(*link, nullptr);
        }
    }
    ReportEndedJobs(chain);
}

void FreeAllJobs(LangPort* port) {
    LangJob* chain = DetachAllJobs(port);
    while (chain) {
        LangJob* next = chain->next;
        CloseJobPrinter(chain);
        ReleaseJob(chain);
        chain = next;
    }
}

}  // namespace luma::langmon
