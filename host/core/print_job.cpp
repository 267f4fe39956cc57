/*
 * Takes one print job from rendering to the printer's port. A rendered job writes through the
 * spooler's job sink into a spool file; the first published page starts a delivery thread that
 * follows the file while later pages are still being rendered. A ready-made stream is checked
 * first and delivered from its own file once Finish is called. Finish ends a job normally;
 * failure, cancellation and destruction go through Stop. Both wait for the delivery, collect its
 * result in the account and then release the job.
 */
#include "host/core/print_job.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "error/error.h"
#include "host/core/delivery_thread.h"
#include "host/core/engine_driver.h"
#include "host/core/job_watch.h"
#include "host/core/port_delivery.h"
#include "host/core/printable_sheet.h"
#include "host/core/printer_lookup.h"
#include "host/core/sheet_report.h"
#include "host/core/spool_file.h"
#include "host/core/spool_reader.h"
#include "platform/error.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "render/inspect/job_inspect.h"

namespace luma::host {
namespace {

std::string LastError() { return "error " + std::to_string(GetLastError()); }

Error Stopped(const std::string& why) {
    return Error::System("lumarender stopped writing the job (" + why + ")");
}

// The stream is checked whole before anything goes to the printer: a
// damaged one would be taken in part and print nothing.
void CheckStream(std::span<const std::uint8_t> bytes, const std::filesystem::path& stream,
                 const luma::spooler::PrinterRecord& printer) {
    const PrintableSheet largest = LargestPrintableSheet();
    const luma::render::inspect::DecodeResult checked = luma::render::inspect::DecodeJobStream(
        bytes,
        {.buildSheets = false,
         .printable = luma::render::inspect::SheetBound{largest.headDots, largest.feedDots}});
    if (!checked.job)
        throw Error::Input(stream.string() + ": not a whole job stream, at byte " +
                           std::to_string(checked.error->offset) + ": " + checked.error->message +
                           "; nothing was sent");
    // Each monitor reads one command set: the SCSI one turns it into SCSI
    // commands, the language monitor passes the block form on.
    const bool scsiStream = checked.job->form == luma::render::inspect::CommandSetForm::Scsi;
    // Form and monitor must agree both ways: a SCSI stream is refused for a language monitor
    // printer, and a block stream for a SCSI one.
    if (scsiStream != (MonitorForDriver(printer.driverName) == MonitorKind::Scsi))
        throw Error::Input(stream.string() + ": a job stream of the " +
                           (scsiStream ? "SCSI" : "block") + " command set, which \"" +
                           luma::ToUtf8(printer.name) + "\" does not read; nothing was sent");
}

}  // namespace

PrintJob::PrintJob(const JobStart& start) : start_(start) {
    if (start.onEvent) {
        // The caller's thread, the delivery's and a monitor's own report
        // into one listener: it hears them one at a time.
        auto turn = std::make_shared<std::mutex>();
        notify_ = [turn, onEvent = start.onEvent](const PrintEvent& event) {
            std::lock_guard lock(*turn);
            onEvent(event);
        };
    }
    auto printer = luma::spooler::Spooler::Instance().FindPrinter(start.printer);
    if (!printer)
        throw Error::Usage("the spooler has no printer \"" + luma::ToUtf8(start.printer) + "\"");
    printer_ = *printer;
    opened_ = std::make_unique<OpenedPrinter>(printer_.name);
}

PrintJob::~PrintJob() { Abort(); }

std::unique_ptr<PrintJob> PrintJob::ToRender(const JobStart& start, const PrintOptions& options) {
    std::unique_ptr<PrintJob> job(new PrintJob(start));
    job->lumaui_ = std::make_unique<LumauiClient>();
    job->record_ = FormJobRecord(*job->lumaui_, job->opened_->Handle(), options);
    job->watch_ = std::make_unique<JobWatch>(job->notify_);
    job->spool_ = std::make_unique<SpoolFile>(start.spoolFolder);
    job->spoolMark_ = job->spool_->Mark();
    SpoolFile& spool = *job->spool_;
    // The sink has to be in place before StartSpoolerJob creates the job that takes it. It returns
    // 0 for a write the spool file refused, so that the writer learns of it. It holds the spool
    // file by reference, which is why End forgets the job before destroying the file.
    luma::spooler::Spooler::Instance().SetNextJobSink(
        [&spool](const std::uint8_t* data, std::size_t size) -> std::size_t {
            return spool.Write(data, size) ? size : 0;
        });
    job->StartSpoolerJob();
    job->StartDocument(options);
    return job;
}

std::unique_ptr<PrintJob> PrintJob::OfStream(const JobStart& start,
                                             const std::filesystem::path& stream) {
    std::unique_ptr<PrintJob> job(new PrintJob(start));
    // Checked before a spooler job exists, so a refused stream leaves none to cancel. The
    // temporary mapping lives until the call returns, which keeps the span valid throughout.
    CheckStream(MappedSpool(stream).Bytes(), stream, job->printer_);
    job->stream_ = stream;
    job->watch_ = std::make_unique<JobWatch>(job->notify_);
    // A job of the spooler all the same, so that the monitor's job controls land on it.
    job->StartSpoolerJob();
    // Nothing is written through the spooler for a stream; Finish delivers it from its file. The
    // document is therefore ended at once, and docEnded_ keeps Stop from ending it again.
    EndDocPrinter(job->opened_->Handle());
    job->docEnded_ = true;
    return job;
}

void PrintJob::StartSpoolerJob() {
    std::u16string document = start_.document;
    DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
    account_.jobId = StartDocPrinterW(opened_->Handle(), 1, reinterpret_cast<LPBYTE>(&docInfo));
    if (!account_.jobId) {
        // No job took the sink, and it refers to a spool file about to be destroyed, so it must
        // not stay behind for the next job.
        luma::spooler::Spooler::Instance().SetNextJobSink(nullptr);
        throw Error::System("the spooler would not start the job (" + LastError() + ")");
    }
}

void PrintJob::StartDocument(const PrintOptions& options) {
    try {
        plugin_ = std::make_unique<RenderPlugin>();
        dc_ = std::make_unique<DeviceContext>(*plugin_, opened_->Handle(), &record_.dmPublic,
                                              printer_.name);
    } catch (const Error& e) {
        FailRendering(e);
    }
    dc_->scaling = options.scaling;
    const LONG bandHeight = dc_->Surface()->sizlBitmap.cy;
    // Rounded up so that a partial last band counts: a height of 1000 in bands of 300 gives 1299 /
    // 300 = 4.
    bands_ =
        bandHeight > 0 ? static_cast<int>((dc_->PageHeight() + bandHeight - 1) / bandHeight) : 1;
    if (!dc_->StartDoc(start_.document, account_.jobId)) FailRendering(Stopped(LastError()));
}

// Only a rendered job has the client that knows paper names. A stream job, or a code that is not
// in the list, gets the number instead, as in "paper 256".
std::string PrintJob::PaperName() const {
    if (lumaui_)
        for (const auto& paper : lumaui_->Papers(opened_->Handle()))
            if (paper.code == record_.dmPublic.dmPaperSize) return luma::ToUtf8(paper.name);
    return "paper " + std::to_string(record_.dmPublic.dmPaperSize);
}

void PrintJob::Notify(const PrintEvent& event) const {
    if (notify_) notify_(event);
}

void PrintJob::Cancel() {
    // The flag is set before the mark is stopped: a delivery woken from its wait for a page then
    // finds the cancel and does not report a read failure.
    cancel_.store(true);
    if (spoolMark_) spoolMark_->Stop();
}

// Ends the job and always throws, so callers need no return after it. A cancel or delivery failure
// from elsewhere comes first, then the spool file's error, then `cause`.
void PrintJob::FailRendering(const Error& cause) {
    // A spool file that could not take the job is the cause to name (a full
    // disk), not the plug-in that then stopped writing.
    const std::string spoolError = spool_ ? spool_->Error() : std::string();
    // A job that the printer's monitor or a person cancelled, or whose
    // delivery failed, takes no more writes: that is the cause.
    const bool stoppedElsewhere = CancelRequested() ||
                                  (account_.jobId && SpoolerJobCancelled(account_.jobId)) ||
                                  (delivery_ && delivery_->Ended());
    // The two causes above are read before this call because Stop itself cancels the spooler's job
    // and destroys the spool file and the delivery. Without a stop from elsewhere, the error it
    // returns may be only the cancel it caused, so it is not thrown.
    const std::optional<Error> delivery = Stop();
    if (stoppedElsewhere && delivery) throw *delivery;
    if (stoppedElsewhere && CancelRequested()) throw Error::Cancelled("the job was cancelled");
    if (!spoolError.empty()) throw Error::System(spoolError);
    throw cause;
}

void PrintJob::FailDelivery() {
    const std::optional<Error> failure = Stop();
    throw failure.value_or(Error::System("the delivery ended early"));
}

std::optional<SIZEL> PrintJob::PageSize() const {
    if (!dc_) return std::nullopt;
    return SIZEL{dc_->PageWidth(), dc_->PageHeight()};
}

void PrintJob::Page(const Image& image, const Placement* placed) {
    // There is no device context for a stream job, nor after Finish or Stop.
    if (!dc_) throw Error::System("the job takes no more pages");
    if (CancelRequested()) {
        Abort();
        throw Error::Cancelled("the job was cancelled");
    }
    // Before its end a delivery ends only by failing: no page more then.
    if (delivery_ && delivery_->Ended()) FailDelivery();
    const int page = account_.pages + 1;
    int band = 0;
    bool printed = false;
    try {
        printed = dc_->PrintPage(
            &image,
            [&](POINTL) {
                if (!notify_) return;
                PrintEvent event{PrintEvent::Rendering};
                event.page = page;
                event.pages = start_.pages;
                event.band = ++band;
                event.bands = bands_;
                notify_(event);
            },
            placed);
    } catch (const Error& e) {
        FailRendering(e);
    }
    if (!printed) FailRendering(Stopped(LastError()));
    // Counted only once the page has rendered, so a failed page is not in the account.
    account_.pages = page;
    // The page is whole in the spool file: from now on the printer may have it.
    try {
        spool_->Publish();
        // The page's end as an offset in the spool data; EndDelivery compares these with the
        // delivered bytes to count whole pages.
        pageEnds_.push_back(spool_->Bytes());
        account_.spoolBytes = spool_->Bytes();
        account_.deliveredBytes = delivered_.load();
        if (!delivery_) StartDelivery(spool_->Follow());
    } catch (const Error& e) {
        FailRendering(e);
    }
}

void PrintJob::Finish() {
    if (finished_) throw Error::System("the job has ended");
    if (dc_) {
        const bool ended = dc_->EndDoc(false);
        // Read at once, since the calls that follow may replace the last error. The device context
        // then goes before the plug-in it was built on.
        const std::string why = LastError();
        dc_.reset();
        plugin_.reset();
        EndDocPrinter(opened_->Handle());
        docEnded_ = true;
        if (!ended) FailRendering(Stopped(why));
        if (!luma::spooler::Spooler::Instance().FindJob(account_.jobId))
            FailRendering(Error::System("the job's spool data is gone"));
        try {
            spool_->End();
            account_.spoolBytes = spool_->Bytes();
            // Page starts the delivery with the first page, so only a job without pages still
            // needs one here.
            if (!delivery_) StartDelivery(spool_->Follow());
        } catch (const Error& e) {
            FailRendering(e);
        }
    } else {
        auto stream = std::make_unique<MappedSpool>(stream_);
        account_.spoolBytes = stream->Size();
        StartDelivery(std::move(stream));
    }
    PrintEvent event{PrintEvent::Rendered};
    event.pages = account_.pages;
    event.bytes = account_.spoolBytes;
    Notify(event);
    std::optional<Error> failure = EndDelivery();
    // The job is released before the throw; the destructor's Abort then finds it finished and does
    // nothing.
    End();
    if (failure) throw *failure;
}

void PrintJob::StartDelivery(std::unique_ptr<SpoolReader> spool) {
    report_ = SheetReportAt(printer_.portName);
    // Marked before the delivery starts, so that Since later returns what was reported from this
    // point on.
    reportMark_ = report_ ? report_->Mark() : 0;
    DeliveryTarget target{MonitorForDriver(printer_.driverName), printer_.portName, printer_.name,
                          account_.jobId, start_.document};
    // Both are called on the delivery's thread.
    DeliveryWatch watch;
    watch.cancelled = [this] {
        // Asked before each piece and again as the delivery ends; cancelSent_ makes the spooler's
        // job be cancelled only once.
        if (!CancelRequested()) return false;
        // The spooler's job is cancelled as the spooler cancels one.
        if (!cancelSent_)
            SetJobW(opened_->Handle(), account_.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
        cancelSent_ = true;
        return true;
    };
    watch.onWaiting = [this](std::uint64_t waitedMs) {
        PrintEvent waiting{PrintEvent::Waiting};
        waiting.waitedMs = waitedMs;
        Notify(waiting);
    };
    // Keeps its own copy of onWaiting, because `watch` is a local that is gone when this method
    // returns.
    watch.onProgress = [this, waited = watch.onWaiting](const DeliveryProgress& progress) {
        delivered_.store(progress.delivered);
        // The bytes of a failed write count, but the printer did not move on.
        if (!notify_ || progress.failed) return;
        // A write that took 2000 ms or more reports its full wait before the progress; one of 1999
        // ms does not.
        if (progress.waitedMs >= 2000) waited(progress.waitedMs);
        PrintEvent event{PrintEvent::Delivering};
        event.bytes = progress.delivered;
        event.totalBytes = progress.total;
        notify_(event);
    };
    delivery_ = std::make_unique<DeliveryThread>(std::move(target), std::move(spool), watch);
    // Stays set after the delivery ends: RunPrint uses it to choose between rethrowing an error
    // and putting it in the summary.
    account_.delivering = true;
}

std::optional<Error> PrintJob::EndDelivery() {
    if (!delivery_) return std::nullopt;
    // Once the thread has been waited for, delivered_ no longer changes and the totals below are
    // final.
    std::optional<Error> failure = delivery_->Wait();
    delivery_.reset();
    account_.delivered = !failure;
    account_.deliveredBytes = delivered_.load();
    // With page ends at 1000, 2500 and 4000 and 2600 bytes delivered, two pages count; the third
    // was only begun. A stream job records no page ends and counts 0.
    account_.pagesDelivered = static_cast<int>(
        std::count_if(pageEnds_.begin(), pageEnds_.end(),
                      [this](std::uint64_t end) { return end <= account_.deliveredBytes; }));
    account_.sheetsKnown = report_ != nullptr;
    if (report_) {
        // A sheet that could not be filed fails the job, however well it printed.
        FiledSheets filed = report_->Since(reportMark_);
        account_.printouts = report_->Folder();
        account_.sheets = std::move(filed.files);
        // An earlier delivery error is kept over a filing error.
        if (!failure) failure = std::move(filed.failure);
    }
    return failure;
}

// Tears the job down from whatever state it reached, so each part is tested first. Returns the
// delivery's error, or nothing if no delivery had started or the job was already finished.
std::optional<Error> PrintJob::Stop() {
    if (finished_) return std::nullopt;
    if (dc_) dc_->EndDoc(true);
    dc_.reset();
    plugin_.reset();
    if (account_.jobId) {
        if (!docEnded_) EndDocPrinter(opened_->Handle());
        docEnded_ = true;
        // The delivery sees it before its next piece and ends at the port.
        SetJobW(opened_->Handle(), account_.jobId, 0, nullptr, JOB_CONTROL_CANCEL);
    }
    // Must come before EndDelivery: a delivery waiting for the next page has to be woken, or the
    // wait for its thread might not end.
    if (spoolMark_) spoolMark_->Stop();
    std::optional<Error> failure = EndDelivery();
    // A stopped job does not count as delivered, even if the port had already taken every byte.
    account_.delivered = false;
    End();
    return failure;
}

void PrintJob::Abort() { Stop(); }

void PrintJob::End() {
    // The spooler lets go of the job first, since its sink writes into the spool file destroyed
    // below.
    if (account_.jobId) luma::spooler::Spooler::Instance().ForgetJob(account_.jobId);
    watch_.reset();
    spool_.reset();
    finished_ = true;
}

}  // namespace luma::host
