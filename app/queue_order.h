// Jobs print in the order they came. PAPPL 1.3 starts the newest of a
// printer's pending jobs first (its queue is sorted by job id, highest
// first), so just before a job hands its printer back the printer's other
// pending jobs but the oldest are held for that moment: PAPPL can then only
// start the oldest, and as soon as a job starts they are released (behind a
// processing job they wait their turn). Should nothing start, a watch
// releases them after a moment.
#pragma once

#include <pappl/pappl.h>

#include <mutex>

namespace luma::app {

// At the end of `ending`'s work on its printer.
void KeepOldestNext(pappl_job_t* ending);

// At the start of every job's work, and whenever the queue could stall (a
// pending job cancelled).
void ReleaseHeldJobs();

// After a restart PAPPL starts pending jobs only when a new one comes: the
// oldest of each printer is started now.
void StartPendingJobs(pappl_printer_t* printer);

// PAPPL's look for a printer's next job (`check`), one at a time, each until
// the job it started is processing. PAPPL 1.3 marks the printer busy only in
// the started job's own thread, so two looks at once (two jobs submitted to
// an idle printer in the same moment) would both start the same pending job
// and print it twice.
void CheckJobsOnce(pappl_printer_t* printer, void (*check)(pappl_printer_t*));

// No look starts a job while this is held: a cancel of a pending job takes
// it, so that PAPPL never starts a job it picked just before the cancel
// (and finds its document gone).
std::unique_lock<std::mutex> NoJobStarting();

}  // namespace luma::app
