#include "queue_order.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace luma::app {
namespace {

// Jobs held here, by printer and id: a job may be gone when it is released.
struct Held {
    std::mutex mutex;
    std::vector<std::pair<pappl_printer_t*, int>> jobs;
};

Held& HeldJobs() {
    static Held held;
    return held;
}

constexpr auto kWatch = std::chrono::seconds(2);
constexpr auto kStartBound = std::chrono::seconds(2);

std::vector<pappl_job_t*> PendingJobs(pappl_printer_t* printer) {
    std::vector<pappl_job_t*> pending;
    papplPrinterIterateActiveJobs(
        printer,
        [](pappl_job_t* job, void* list) {
            if (papplJobGetState(job) == IPP_JSTATE_PENDING)
                static_cast<std::vector<pappl_job_t*>*>(list)->push_back(job);
        },
        &pending, 1, 0);
    std::sort(pending.begin(), pending.end(),
              [](pappl_job_t* a, pappl_job_t* b) { return papplJobGetID(a) < papplJobGetID(b); });
    return pending;
}

// Holds all of `pending` but the first, with the watch.
void HoldAllButFirst(pappl_printer_t* printer, const std::vector<pappl_job_t*>& pending) {
    if (pending.size() < 2) return;
    {
        Held& held = HeldJobs();
        std::lock_guard lock(held.mutex);
        for (auto it = pending.begin() + 1; it != pending.end(); ++it)
            if (papplJobHold(*it, nullptr, "indefinite", 0))
                held.jobs.emplace_back(printer, papplJobGetID(*it));
    }
    std::thread([] {
        std::this_thread::sleep_for(kWatch);
        ReleaseHeldJobs();
    }).detach();
}

// Held by a look for a printer's next job until the job it started runs.
std::mutex& Looking() {
    static std::mutex looking;
    return looking;
}

}  // namespace

void KeepOldestNext(pappl_job_t* ending) {
    pappl_printer_t* printer = papplJobGetPrinter(ending);
    std::vector<pappl_job_t*> pending = PendingJobs(printer);
    std::erase(pending, ending);
    HoldAllButFirst(printer, pending);
}

void ReleaseHeldJobs() {
    std::vector<std::pair<pappl_printer_t*, int>> jobs;
    {
        Held& held = HeldJobs();
        std::lock_guard lock(held.mutex);
        jobs.swap(held.jobs);
    }
    for (const auto& [printer, id] : jobs)
        if (pappl_job_t* job = papplPrinterFindJob(printer, id);
            job && papplJobGetState(job) == IPP_JSTATE_HELD)
            papplJobRelease(job, nullptr);
}

std::unique_lock<std::mutex> NoJobStarting() { return std::unique_lock<std::mutex>(Looking()); }

void CheckJobsOnce(pappl_printer_t* printer, void (*check)(pappl_printer_t*)) {
    std::lock_guard lock(Looking());
    check(printer);
    // The started job turns the printer processing as its thread begins.
    const auto bound = std::chrono::steady_clock::now() + kStartBound;
    while (papplPrinterGetState(printer) == IPP_PSTATE_IDLE && !PendingJobs(printer).empty() &&
           std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void StartPendingJobs(pappl_printer_t* printer) {
    const std::vector<pappl_job_t*> pending = PendingJobs(printer);
    if (pending.empty()) return;
    HoldAllButFirst(printer, pending);
    // A release looks for the printer's next job: now only the oldest waits.
    if (papplJobHold(pending.front(), nullptr, "indefinite", 0))
        papplJobRelease(pending.front(), nullptr);
}

}  // namespace luma::app
