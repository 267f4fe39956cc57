/*
 * Takes one PAPPL job through the platform's spooler. The constructor waits for the process-wide
 * turn, finds the spooler printer, forms the settings and opens both the spool job and the render
 * document. PrintPage then adds pages, and Finish closes the document, takes the spooled bytes and
 * delivers them through the port's monitor. Refusals, failed rendering and sessions destroyed
 * unfinished end in Abort. The turn is held until the object is destroyed, not just until Finish
 * returns, so the next job waits in its constructor.
 */
#include "job_session.h"

#include <map>

#include "app_system.h"
#include "device_uris.h"
#include "host/core/port_delivery.h"
#include "host/core/printer_setup.h"
#include "job_settings.h"
#include "platform/error.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "printer_status.h"

namespace luma::app {
namespace {

std::mutex& JobTurn() {
    static std::mutex turn;
    return turn;
}

}  // namespace

// The mutex is not recursive: a thread that already holds the turn must not construct a
// JobSession, which takes it again.
std::unique_lock<std::mutex> TakeJobTurn() { return std::unique_lock<std::mutex>(JobTurn()); }

std::u16string ModelOf(pappl_printer_t* printer) {
    pappl_pr_driver_data_t data;
    papplPrinterGetDriverData(printer, &data);
    return luma::ToUtf16(data.make_and_model);
}

// The lock is held while lumaui is asked, so callers arriving together cause one query. Map
// entries do not move when others are added, so the returned reference stays good. If the query
// throws, no entry is stored and the next call asks again.
const std::vector<PaperMedia>& PapersOfModel(const std::u16string& driverName) {
    static std::mutex mutex;
    static std::map<std::u16string, std::vector<PaperMedia>> papers;
    std::lock_guard lock(mutex);
    auto it = papers.find(driverName);
    if (it != papers.end()) return it->second;
    // Asks through the model's ready-made printer, so no real device is needed to learn the
    // papers.
    const std::u16string printer = EqualsIgnoreCase(driverName, luma::host::kScsiDriverName)
                                       ? luma::host::kScsiPrinterName
                                       : luma::host::kLptPrinterName;
    luma::host::LumauiClient lumaui;
    luma::host::OpenedPrinter opened(printer);
    return papers[driverName] = PapersAsMedia(lumaui, opened.Handle());
}

JobSession::JobSession(pappl_job_t* job, const JobChoices& choices)
    : turn_(TakeJobTurn()), job_(job), printer_(papplJobGetPrinter(job)) {
    // A constructor that throws runs no destructor, so both handlers call Abort themselves. Other
    // standard exceptions are turned into JobRefused, the one type callers need to expect.
    try {
        driverName_ = ModelOf(printer_);
        std::string why;
        auto spooler = SpoolerPrinterFor(papplPrinterGetDeviceURI(printer_), driverName_,
                                         papplPrinterGetName(printer_), why);
        if (!spooler) throw JobRefused(why);
        spoolerPrinter_ = *spooler;
        auto record = luma::spooler::Spooler::Instance().FindPrinter(spoolerPrinter_);
        if (!record)
            throw JobRefused("the spooler has no printer " + luma::ToUtf8(spoolerPrinter_));
        portName_ = record->portName;
        lumaui_ = std::make_unique<luma::host::LumauiClient>();
        opened_ = std::make_unique<luma::host::OpenedPrinter>(spoolerPrinter_);
        // Formed before StartDocPrinterW, so refused settings leave no job in the spooler.
        record_ = FormJobSettings(*lumaui_, opened_->Handle(), choices);

        std::u16string document =
            luma::ToUtf16(papplJobGetName(job_) ? papplJobGetName(job_) : "IPP job");
        // Points into document's buffer, so that string must live through the call.
        DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
        jobId_ = StartDocPrinterW(opened_->Handle(), 1, reinterpret_cast<LPBYTE>(&docInfo));
        if (!jobId_)
            throw JobRefused("the spooler would not start the job (error " +
                             std::to_string(GetLastError()) + ")");
        plugin_ = std::make_unique<luma::host::RenderPlugin>();
        dc_ = std::make_unique<luma::host::DeviceContext>(*plugin_, opened_->Handle(),
                                                          &record_.dmPublic, spoolerPrinter_);
        dc_->scaling = choices.print.scaling;
        if (!dc_->StartDoc(document, jobId_))
            throw JobRefused("lumarender would not start the document");
    } catch (const JobRefused&) {
        Abort("");
        throw;
    } catch (const std::exception& e) {
        Abort("");
        throw JobRefused(e.what());
    }
}

JobSession::~JobSession() {
    if (!finished_) Abort("");
}

// Works from any stage of construction, since each part is tested before use. The device context
// goes before the plugin it was built on. Clearing jobId_ keeps a second call from cancelling
// again, and an empty reason leaves the job's message as it was.
void JobSession::Abort(const std::string& why) {
    if (!why.empty()) papplJobSetMessage(job_, "%s", why.c_str());
    if (dc_) dc_->EndDoc(true);
    dc_.reset();
    plugin_.reset();
    if (jobId_ && opened_) {
        EndDocPrinter(opened_->Handle());
        SetJobW(opened_->Handle(), jobId_, 0, nullptr, JOB_CONTROL_CANCEL);
        luma::spooler::Spooler::Instance().ForgetJob(jobId_);
        jobId_ = 0;
    }
    finished_ = true;
}

long JobSession::PageWidth() const { return dc_ ? dc_->PageWidth() : 0; }
long JobSession::PageHeight() const { return dc_ ? dc_->PageHeight() : 0; }

bool JobSession::PrintPage(const luma::host::Image& image) {
    // ok_ stays false after one failed page, so later pages are refused without rendering.
    if (!ok_ || !dc_ || papplJobIsCanceled(job_)) return false;
    try {
        ok_ = dc_->PrintPage(&image);
    } catch (const std::exception& e) {
        papplJobSetMessage(job_, "%s", e.what());
        ok_ = false;
    }
    if (ok_) {
        ++pages_;
        // PAPPL adds this number to its count, so it is 1 for each page and not the running total.
        papplJobSetImpressionsCompleted(job_, 1);
    }
    return ok_;
}

bool JobSession::Finish() {
    if (finished_) return false;
    // A cancelled job passes no reason, so its message is not overwritten with a rendering
    // failure.
    if (!ok_ || papplJobIsCanceled(job_)) {
        Abort(ok_ ? "" : "lumarender stopped writing the job");
        return false;
    }
    // Rendering is ended before the spool job it writes into is closed.
    const bool ended = dc_->EndDoc(false);
    dc_.reset();
    plugin_.reset();
    EndDocPrinter(opened_->Handle());
    auto& spooler = luma::spooler::Spooler::Instance();
    auto spooled = spooler.FindJob(jobId_);
    if (!ended || !spooled) {
        Abort("lumarender stopped writing the job");
        return false;
    }
    std::vector<std::uint8_t> data = std::move(spooled->data);
    spooled.reset();
    papplJobSetMessage(job_, "Sending to the printer.");

    luma::host::DeliveryOutcome outcome;
    {
        // The enclosing braces end this object before the trace is flushed and the final message
        // is set.
        StatusScope scope(job_, printer_);
        std::u16string document =
            luma::ToUtf16(papplJobGetName(job_) ? papplJobGetName(job_) : "IPP job");
        luma::host::DeliveryTarget target{luma::host::MonitorForDriver(driverName_), portName_,
                                          spoolerPrinter_, jobId_, document};
        // The callback uses the spooler job, so ForgetJob has to wait until delivery is over.
        // Progress with 0 bytes delivered does not count as the printer moving.
        outcome =
            luma::host::DeliverJob(target, data, [&](const luma::host::DeliveryProgress& progress) {
                // A job cancelled over IPP sends nothing more.
                if (papplJobIsCanceled(job_))
                    SetJobW(opened_->Handle(), jobId_, 0, nullptr, JOB_CONTROL_CANCEL);
                else if (progress.delivered > 0)
                    StatusScope::PrinterMoving();
            });
    }
    FlushWireTrace();
    spooler.ForgetJob(jobId_);
    // With the ID cleared and finished_ set, the destructor does not abort a job that was already
    // delivered, and a second Finish returns false.
    jobId_ = 0;
    finished_ = true;
    if (outcome.completed) {
        papplJobSetMessage(job_, "Printed.");
        return true;
    }
    papplJobSetMessage(job_, "%s", outcome.failure.c_str());
    return false;
}

}  // namespace luma::app
