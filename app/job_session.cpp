/*
 * Carries one PAPPL job through the platform's single print path. ToRender and OfStream each build
 * a session, which first waits for the job turn, then check for a cancel and only then create the
 * PrintJob. Page feeds images to it, Finish delivers and settles the outcome, and the destructor
 * detaches the cancel switch and gives up the turn. A cancel can arrive from PAPPL's own flag,
 * from the shared CancelSwitch or from a stopping server, so several steps ask again. The free
 * functions serve the code around a session: failure texts, paper lists, the spool folder.
 */
#include "job_session.h"

#include <map>

#include "device_uris.h"
#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "platform/services/text.h"
#include "printer_status.h"
#include "server_stop.h"

namespace luma::app {
namespace {

std::mutex& JobTurn() {
    static std::mutex turn;
    return turn;
}

// Written by SetJobSpoolFolder and read without a lock, so it has to be set before the first job
// runs.
std::filesystem::path& SpoolFolder() {
    static std::filesystem::path folder;
    return folder;
}

// Kinds without a case of their own end as aborted-by-system, so a new ErrorKind needs a line here
// only if clients should see another reason.
pappl_jreason_t ReasonFor(luma::ErrorKind kind) {
    switch (kind) {
        case luma::ErrorKind::Input:
            return PAPPL_JREASON_DOCUMENT_FORMAT_ERROR;
        case luma::ErrorKind::Cancelled:
            return PAPPL_JREASON_JOB_CANCELED_BY_USER;
        case luma::ErrorKind::Usage:
        case luma::ErrorKind::Refused:
            return PAPPL_JREASON_DOCUMENT_UNPRINTABLE_ERROR;
        default:
            return PAPPL_JREASON_ABORTED_BY_SYSTEM;
    }
}

// An empty `from` would match at every position and the loop would not end.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    // The search goes on behind the inserted text, so a replacement that contains `from` itself (a
    // job named after its file) is not replaced again and again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string WithoutSpoolPaths(pappl_job_t* job, std::string text) {
    const char* name = papplJobGetName(job);
    const std::string document = name && *name ? name : "the document";
    if (const char* file = papplJobGetFilename(job)) {
        const std::filesystem::path path(file);
        // The full path goes first: were the bare file name replaced before it, the path would no
        // longer match and its folder would stay in the message.
        ReplaceAll(text, path.string(), document);
        ReplaceAll(text, path.filename().string(), document);
    }
    // What is left are other files of the spool folder, which keep their name and lose the folder.
    // Needs the folder to be set: with an empty one the text searched for would be a plain "/".
    ReplaceAll(text, SpoolFolder().string() + "/", "");
    return text;
}

// Blocks until the turn is free. The mutex is not recursive, so a thread that holds the turn must
// not ask for it again or make a JobSession.
std::unique_lock<std::mutex> TakeJobTurn() { return std::unique_lock<std::mutex>(JobTurn()); }

void SetJobSpoolFolder(const std::filesystem::path& folder) { SpoolFolder() = folder; }

// Undoes the UTF-8 conversion with which the driver's setup stored the model, so the result can be
// compared with the platform's driver names.
std::u16string ModelOf(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    return luma::ToUtf16(data.make_and_model);
}

// The lock is held across the query, so two callers cannot both ask lumaui for the same driver.
// The returned reference stays good for the process: map entries do not move and nothing erases
// them.
const std::vector<PaperMedia>& PapersOfModel(const std::u16string& driverName) {
    static std::mutex mutex;
    static std::map<std::u16string, std::vector<PaperMedia>> papers;
    std::lock_guard lock(mutex);
    auto it = papers.find(driverName);
    if (it != papers.end()) return it->second;
    const std::u16string printer = EqualsIgnoreCase(driverName, luma::host::kScsiDriverName)
                                       ? luma::host::kScsiPrinterName
                                       : luma::host::kLptPrinterName;
    luma::host::LumauiClient lumaui;
    luma::host::OpenedPrinter opened(printer);
    // The right side is evaluated first, so a query that throws leaves no entry and the next call
    // asks again.
    return papers[driverName] = PapersAsMedia(lumaui, opened.Handle());
}

void ReportJobFailure(pappl_job_t* job, const luma::Error& error) {
    const std::string text = WithoutSpoolPaths(job, error.Text());
    // The cleaned text serves both the message and the log. It is passed as an argument of "%s"
    // because a percent sign in it must not be read as a format.
    papplJobSetMessage(job, "%s", text.c_str());
    papplJobSetReasons(job, ReasonFor(error.Kind()), PAPPL_JREASON_NONE);
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", text.c_str());
}

bool CancelledBeforeStart(pappl_job_t* job) {
    // A missing file name is the whole test, so a raster job, which has none, would be cancelled
    // here too.
    if (papplJobGetFilename(job)) return false;
    papplJobCancel(job);
    papplLogJob(job, PAPPL_LOGLEVEL_INFO, "cancelled before it started: nothing was printed");
    return true;
}

// Members are initialised in the order the class declares them: turn_ comes first, so the
// constructor waits here before anything of this job is registered, and it is released last, after
// the status and the PrintJob are gone.
JobSession::JobSession(pappl_job_t* job)
    : turn_(TakeJobTurn()),
      job_(job),
      printer_(papplJobGetPrinter(job)),
      cancel_(std::make_shared<CancelSwitch>(job)),
      running_(job, cancel_),
      status_(job, printer_, cancel_) {}

// Runs for finished, failed and refused jobs alike; print_ may still be null when CheckCancel
// threw. A job that a user cancelled is not kept for the restart.
JobSession::~JobSession() {
    // A job the stopping server interrupted before it printed prints again
    // after the restart.
    if (!printed_ && ServerStopping() && !papplJobIsCanceled(job_) && !cancel_->Requested()) try {
            // Keeping the job can fail, and an exception that leaves a destructor ends the
            // process, so the error is only logged.
            KeepForRestart(SpoolFolder(), job_);
            papplLogJob(job_, PAPPL_LOGLEVEL_INFO,
                        "the server stops: the job prints again when it starts");
        } catch (const luma::Error& e) {
            papplLogJob(job_, PAPPL_LOGLEVEL_ERROR, "%s", e.Text().c_str());
        }
    // Detached while print_ still exists, since the members are destroyed after this body; a late
    // Cancel-Job then finds no PrintJob to call.
    cancel_->Attach(nullptr);
    // A session that ends before Finish has decided nothing yet, and a Cancel-Job thread may be
    // waiting for the outcome.
    cancel_->Decide(false);
}

// Page calls this for each page and Finish once more, for a job that had no pages; only the first
// call makes the journal.
void JobSession::Journal() {
    if (!journal_) journal_ = std::make_unique<DeliveryJournal>(SpoolFolder(), job_);
}

bool JobSession::ServerStopping() const {
    // Qualified, because the bare name would find this member function again.
    return luma::app::ServerStopping(papplPrinterGetSystem(printer_));
}

// All three causes throw the same error; the destructor looks at them again to tell a stopped
// server from a user's cancel.
void JobSession::CheckCancel() {
    if (papplJobIsCanceled(job_) || cancel_->Requested() || ServerStopping())
        throw luma::Error::Cancelled("the job was cancelled");
}

void JobSession::Started(std::unique_ptr<luma::host::PrintJob> print) {
    // Stored before it is attached, as OnEvent cancels through print_. A cancel that came after
    // CheckCancel is passed on by Attach.
    print_ = std::move(print);
    cancel_->Attach(print_.get());
}

luma::host::JobStart JobSession::Start(const char* unnamed) {
    const std::string uri = papplPrinterGetDeviceURI(printer_);
    if (luma::clock::Clock::Instance().IsVirtual() && uri != kSimScsiUri && uri != kSimUsbUri)
        throw luma::Error::Usage(
            "the virtual clock (-o clock=virtual) is for the simulated "
            "printers only, not " +
            uri);
    luma::host::JobStart start;
    start.printer = SpoolerPrinterFor(papplPrinterGetDeviceURI(printer_), ModelOf(printer_),
                                      papplPrinterGetName(printer_));
    // Only a missing name is replaced by `unnamed`; an empty one is passed on as it is.
    start.document = luma::ToUtf16(papplJobGetName(job_) ? papplJobGetName(job_) : unnamed);
    start.spoolFolder = SpoolFolder();
    // The callback holds a plain `this`, which works because the session owns the PrintJob that
    // calls it.
    start.onEvent = [this](const luma::host::PrintEvent& event) { OnEvent(event); };
    return start;
}

std::unique_ptr<JobSession> JobSession::ToRender(pappl_job_t* job,
                                                 const luma::host::PrintOptions& options) {
    // Plain new, as make_unique cannot reach the private constructor. From here on a throw
    // destroys the session, which frees the turn for the next job.
    std::unique_ptr<JobSession> session(new JobSession(job));
    // A cancel that came while the job waited for its turn.
    session->CheckCancel();
    session->Started(luma::host::PrintJob::ToRender(session->Start("IPP job"), options));
    return session;
}

std::unique_ptr<JobSession> JobSession::OfStream(pappl_job_t* job,
                                                 const std::filesystem::path& stream) {
    std::unique_ptr<JobSession> session(new JobSession(job));
    session->CheckCancel();
    session->Started(luma::host::PrintJob::OfStream(session->Start("job stream"), stream));
    return session;
}

void JobSession::OnEvent(const luma::host::PrintEvent& event) {
    switch (event.kind) {
        case luma::host::PrintEvent::Rendered:
            papplJobSetMessage(job_, "Sending to the printer.");
            break;
        case luma::host::PrintEvent::Delivering:
            // A job cancelled over IPP sends nothing more; one the stopping
            // server interrupts prints again after the restart.
            if (papplJobIsCanceled(job_) || ServerStopping())
                print_->Cancel();
            else if (event.bytes > 0)
                StatusScope::PrinterMoving();
            break;
        case luma::host::PrintEvent::PortStatus:
            // Only status 0 counts as the printer moving again; other codes change nothing here.
            if (event.code == 0) StatusScope::PrinterMoving();
            break;
        default:
            break;
    }
}

SIZEL JobSession::PageSize() const {
    const auto size = print_->PageSize();
    if (!size) throw luma::Error::System("the job takes no more pages");
    return *size;
}

void JobSession::Page(const luma::host::Image& image, const luma::host::Placement& placed) {
    // Cancelling does not return: the page still goes to print_, which knows it was cancelled. The
    // switch is not asked, since it passes its cancel to the PrintJob itself.
    if (papplJobIsCanceled(job_) || ServerStopping()) print_->Cancel();
    // Each whole page may go to the printer at once.
    Journal();
    print_->Page(image, &placed);
}

// Has three ends: delivered, failed with nothing printed (rethrown), and failed after something
// printed, which is rethrown unless a cancel had been requested.
void JobSession::Finish() {
    if (papplJobIsCanceled(job_) || ServerStopping()) print_->Cancel();
    Journal();
    try {
        print_->Finish();
    } catch (const luma::Error&) {
        // A sheet that came out is the job's, whatever stopped it afterwards.
        const luma::host::JobAccount& account = print_->Account();
        // One sheet is enough. If a job of three copies stops after the first, `delivered` may be
        // false but `sheets` has one entry, so the job counts as printed and the destructor does
        // not keep it for a restart.
        const bool printed = account.delivered || !account.sheets.empty();
        printed_ = printed;
        if (printed && journal_) journal_->Printed();
        // Here the error is swallowed, so the job completes with the message instead of being
        // reported as failed.
        if (printed && cancel_->Requested()) {
            papplJobSetMessage(job_, "%s", kCancelTooLate);
            cancel_->Decide(true);
            return;
        }
        // Decided before the rethrow, so that a waiting cancel learns the outcome now and not when
        // the session is destroyed.
        cancel_->Decide(printed);
        throw;
    }
    printed_ = true;
    if (journal_) journal_->Printed();
    papplJobSetMessage(job_, "Printed.");
    cancel_->Decide(true);
}

}  // namespace luma::app
