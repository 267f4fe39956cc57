// One IPP job on the one road of print jobs (host/core/print_job.h), the way
// `lumetra print` and `lumetra send` take it: the job's record formed from
// its attributes, its pages rendered into a spool file in the app's folder
// of the state folder, the spool file delivered through the port's monitor;
// or a job stream delivered as it is. While the job lives its printer's
// messages and port states become the job's and the printer's IPP state,
// and a job cancelled over IPP is cancelled before the next piece goes out
// (job_cancel.h): it ends canceled when its printer printed nothing of it,
// and completed, saying the cancel came too late, when it printed.
// Jobs go one at a time: the platform has one message-box responder and
// one set of spooler listeners.
#pragma once

#include <pappl/pappl.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "error/error.h"
#include "host/core/print_job.h"
#include "job_cancel.h"
#include "paper_media.h"
#include "platform/services/clock_service.h"
#include "printer_status.h"
#include "restart_jobs.h"

namespace luma::app {

class JobSession {
  public:
    // Throws luma::Error (the printer has no spooler printer, the driver
    // refuses the settings, ...): nothing is spooled then.
    static std::unique_ptr<JobSession> ToRender(pappl_job_t* job,
                                                const luma::host::PrintOptions& options);
    static std::unique_ptr<JobSession> OfStream(pappl_job_t* job,
                                                const std::filesystem::path& stream);
    ~JobSession();
    JobSession(const JobSession&) = delete;
    JobSession& operator=(const JobSession&) = delete;

    // The page lumarender draws on, in dots.
    SIZEL PageSize() const;
    // Renders one page: the image drawn at `placed` (print_scaling.h's
    // PlaceForJob), as `lumetra print` places a photo. Throws luma::Error.
    void Page(const luma::host::Image& image, const luma::host::Placement& placed);
    // Delivers the job; returns once the printer took it all. Throws luma::Error.
    void Finish();

  private:
    explicit JobSession(pappl_job_t* job);
    luma::host::JobStart Start(const char* unnamed);
    void Started(std::unique_ptr<luma::host::PrintJob> print);
    // Throws luma::Error (Cancelled) once the job is cancelled or the server stops.
    void CheckCancel();
    bool ServerStopping() const;
    // Before the job's data can reach the printer (restart_jobs.h).
    void Journal();
    void OnEvent(const luma::host::PrintEvent& event);

    std::unique_lock<std::mutex> turn_;
    // On the virtual clock time stands still while the job works.
    luma::clock::ParticipantScope participant_;
    pappl_job_t* job_;
    pappl_printer_t* printer_;
    std::shared_ptr<CancelSwitch> cancel_;
    RunningJob running_;
    // The printer's messages are the job's from its first page on: pages
    // go to the printer while later ones render.
    StatusScope status_;
    std::unique_ptr<luma::host::PrintJob> print_;
    std::unique_ptr<DeliveryJournal> journal_;
    bool printed_ = false;
};

// A job of a document file that PAPPL starts although it was cancelled while
// pending (PAPPL 1.3 can pick a job for its printer just before a cancel and
// start it just after, its document already gone): cancelled again, now that
// it is processing, so that it ends canceled without being printed. True for
// such a job. (Rasters are read as they arrive and have no file: PAPPL itself
// fails to open the missing one.)
bool CancelledBeforeStart(pappl_job_t* job);

// The printer application's one translation of a failure: the job's
// job-state-message (the driver's or printer's own text where there is one)
// and job-state-reasons (document-format-error for a damaged document,
// job-canceled-by-user, document-unprintable-error for settings the driver
// refuses, aborted-by-system for the rest), and the job's log.
void ReportJobFailure(pappl_job_t* job, const luma::Error& error);

// A message about the job with the server's spool files named as the job
// (its job-name, else "the document"): what users see never shows them.
std::string WithoutSpoolPaths(pappl_job_t* job, std::string text);

// Where the app's jobs keep their spool files: its own folder of the state
// folder (set once when the system is made).
void SetJobSpoolFolder(const std::filesystem::path& folder);

// The printer's model ("VELDRAN LUMETRA-DX(SCSI)"), as its driver names it.
std::u16string ModelOf(pappl_printer_t* printer);

// One job at a time reaches the platform: held for a job's whole way.
std::unique_lock<std::mutex> TakeJobTurn();

// The papers of a driver ("VELDRAN LUMETRA-DX(SCSI)") as media, asked of lumaui once.
const std::vector<PaperMedia>& PapersOfModel(const std::u16string& driverName);

}  // namespace luma::app
