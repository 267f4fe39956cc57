// One IPP job on the one road of print jobs (host/core/print_job.h), the way
// `lumetra print` and `lumetra send` take it: the job's record formed from
// its attributes, its pages rendered into a spool file in the app's folder
// of the state folder, the spool file delivered through the port's monitor;
// or a job stream delivered as it is. While the job lives its printer's
// messages and port states become the job's and the printer's IPP state,
// and a job cancelled over IPP is cancelled before the next piece goes out.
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
#include "paper_media.h"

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
    void OnEvent(const luma::host::PrintEvent& event);

    std::unique_lock<std::mutex> turn_;
    pappl_job_t* job_;
    pappl_printer_t* printer_;
    std::unique_ptr<luma::host::PrintJob> print_;
};

// The printer application's one translation of a failure: the job's
// job-state-message (the driver's or printer's own text where there is one)
// and job-state-reasons (document-format-error for a damaged document,
// job-canceled-by-user, document-unprintable-error for settings the driver
// refuses, aborted-by-system for the rest), and the job's log.
void ReportJobFailure(pappl_job_t* job, const luma::Error& error);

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
