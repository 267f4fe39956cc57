// Jobs across a stop of the server. PAPPL 1.3 brings a job that was printing
// when its server died back as "processing" for ever, adds another job-id
// (and the other attributes it gives a new job) to a restored job's saved
// attributes at every start, and starts pending jobs only when a new one
// comes; and it saves its state a moment after it takes a job, so a job
// taken just before a kill is not in it. So, before PAPPL loads its state:
//   * a job PAPPL gave an id but had not saved (the app notes each id as it
//     is given, NoteJobCreated) comes back under its id: completed when it
//     printed, else aborted with the reason; so no job vanishes, and no job
//     id is given twice;
//   * a job that was pending or printing prints again from the start when
//     its document is whole (it was all received: it is in the spool folder),
//     else it ends aborted with the reason;
//   * a job whose data had gone to the printer when the server died may
//     have printed: it ends aborted, saying so, and is not printed twice;
//   * a job the server stopped while it waited at the printer, with nothing
//     printed, was kept for this (KeepForRestart) and prints again;
//   * files no job owns are removed from the spool folders;
// and once PAPPL has loaded it, the oldest pending job of each printer starts.
#pragma once

#include <pappl/pappl.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace luma::app {

// A job the repair ended, to be told once PAPPL has loaded it.
struct EndedJob {
    int printerId = 0;
    int jobId = 0;
    std::string reason;
};

struct RepairedJobs {
    std::vector<EndedJob> ended;
    std::map<int, int> lastJobIds;  // by printer id: the highest job id it ever gave
};

// Repairs PAPPL's state file and spool folder (`spool`) and sweeps `jobs`,
// the jobs' own folder. Throws luma::Error (System) when a file cannot be
// rewritten.
RepairedJobs RepairJobsBeforeLoad(const std::filesystem::path& stateFile,
                                  const std::filesystem::path& spool,
                                  const std::filesystem::path& jobs);

// Once the system runs: no job id is given twice, the ended jobs' messages
// are set, the pending jobs start.
void ResumeJobsAfterLoad(pappl_system_t* system, const RepairedJobs& repaired);

// The journal a session keeps in `jobs` once its job's data goes to the
// printer, and that says so when the job printed: a server that dies before
// PAPPL saved the job's end does not print it again (a printed job comes
// back completed). It stays until a save holds the job's end
// (SaveStateWithJournals).
class DeliveryJournal {
  public:
    DeliveryJournal(const std::filesystem::path& jobs, pappl_job_t* job);
    DeliveryJournal(const DeliveryJournal&) = delete;
    DeliveryJournal& operator=(const DeliveryJournal&) = delete;

    void Printed();

  private:
    std::filesystem::path path_;
};

// PAPPL's save of its state (`save`, true when saved), after which the
// journals of the jobs whose end it holds go.
bool SaveStateWithJournals(pappl_system_t* system, const std::filesystem::path& jobs,
                           const std::function<bool()>& save);

// PAPPL gave `job` its id: noted in `jobs` before the client hears it.
void NoteJobCreated(const std::filesystem::path& jobs, pappl_job_t* job);

// A job the stopping server interrupted before anything of it printed: its
// document is kept in `jobs` so that it prints again after the restart.
void KeepForRestart(const std::filesystem::path& jobs, pappl_job_t* job);

}  // namespace luma::app
