#include "job_session.h"

#include <map>

#include "device_uris.h"
#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "platform/services/text.h"
#include "printer_status.h"

namespace luma::app {
namespace {

std::mutex& JobTurn() {
    static std::mutex turn;
    return turn;
}

std::filesystem::path& SpoolFolder() {
    static std::filesystem::path folder;
    return folder;
}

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

}  // namespace

std::unique_lock<std::mutex> TakeJobTurn() { return std::unique_lock<std::mutex>(JobTurn()); }

void SetJobSpoolFolder(const std::filesystem::path& folder) { SpoolFolder() = folder; }

std::u16string ModelOf(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    return luma::ToUtf16(data.make_and_model);
}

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
    return papers[driverName] = PapersAsMedia(lumaui, opened.Handle());
}

void ReportJobFailure(pappl_job_t* job, const luma::Error& error) {
    const std::string text = error.Text();
    papplJobSetMessage(job, "%s", text.c_str());
    papplJobSetReasons(job, ReasonFor(error.Kind()), PAPPL_JREASON_NONE);
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", text.c_str());
}

JobSession::JobSession(pappl_job_t* job)
    : turn_(TakeJobTurn()), job_(job), printer_(papplJobGetPrinter(job)) {}

JobSession::~JobSession() = default;

luma::host::JobStart JobSession::Start(const char* unnamed) {
    luma::host::JobStart start;
    start.printer = SpoolerPrinterFor(papplPrinterGetDeviceURI(printer_), ModelOf(printer_),
                                      papplPrinterGetName(printer_));
    start.document = luma::ToUtf16(papplJobGetName(job_) ? papplJobGetName(job_) : unnamed);
    start.spoolFolder = SpoolFolder();
    start.onEvent = [this](const luma::host::PrintEvent& event) { OnEvent(event); };
    return start;
}

std::unique_ptr<JobSession> JobSession::ToRender(pappl_job_t* job,
                                                 const luma::host::PrintOptions& options) {
    std::unique_ptr<JobSession> session(new JobSession(job));
    session->print_ = luma::host::PrintJob::ToRender(session->Start("IPP job"), options);
    return session;
}

std::unique_ptr<JobSession> JobSession::OfStream(pappl_job_t* job,
                                                 const std::filesystem::path& stream) {
    std::unique_ptr<JobSession> session(new JobSession(job));
    session->print_ = luma::host::PrintJob::OfStream(session->Start("job stream"), stream);
    return session;
}

void JobSession::OnEvent(const luma::host::PrintEvent& event) {
    switch (event.kind) {
        case luma::host::PrintEvent::Rendered:
            papplJobSetMessage(job_, "Sending to the printer.");
            break;
        case luma::host::PrintEvent::Delivering:
            // A job cancelled over IPP sends nothing more.
            if (papplJobIsCanceled(job_))
                print_->Cancel();
            else if (event.bytes > 0)
                StatusScope::PrinterMoving();
            break;
        case luma::host::PrintEvent::PortStatus:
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
    if (papplJobIsCanceled(job_)) print_->Cancel();
    print_->Page(image, &placed);
    papplJobSetImpressionsCompleted(job_, 1);
}

void JobSession::Finish() {
    if (papplJobIsCanceled(job_)) print_->Cancel();
    {
        StatusScope scope(job_, printer_);
        print_->Finish();
    }
    papplJobSetMessage(job_, "Printed.");
}

}  // namespace luma::app
