// One print job on its way to the printer: the one road of `lumetra print`
// and `lumetra send` and of lumetra-app's photos, rasters and job streams.
//
//   start   the job's settings record formed from the options (FormJobRecord
//           through lumaui), the spooler's job and lumarender's document
//           started, a spool file of its own made for the pages;
//   page    each page rendered band by band into the spool file on the
//           caller's thread (the engine calls the plug-in from one thread);
//           once the first page is whole there, the delivery starts on a
//           thread of its own and follows the file page by page, so page n
//           goes to the printer while page n + 1 renders;
//   finish  the document ended, the rest of the spool file delivered through
//           the port's monitor (its delivered parts let go), the sheets of
//           the printer behind the port counted;
//   abort   the job ended, nothing more delivered: the spooler's job is
//           cancelled, and a delivery under way stops before its next piece
//           and ends the document at the port (the monitor's abort path).
//
// Failures on the way:
//   * a page that fails to render after the delivery began (the plug-in
//     stopped, the spool file's disk is full, the caller gives up and
//     aborts): the job is cancelled at the port as above; the pages whose
//     every byte the port took are the account's pagesDelivered, and the
//     page that failed never reaches the port;
//   * the delivery fails (the port, the printer, a Cancel answered at a
//     printer message) while pages still render: the page being rendered is
//     finished or stopped by the spooler's cancelled job, the next Page() or
//     Finish() ends the job and throws the delivery's failure;
//   * Cancel(), from any thread: the delivery stops before its next piece,
//     also while it waits for a page; the next Page() and Finish() throw
//     Cancelled.
//
// A job whose spool data is already a job stream takes the same road from
// the delivery on. Progress, printer messages, port states and job controls
// come to the job's listener as PrintEvents while the job lives, from the
// caller's thread, the delivery's and the monitors' own, one at a time; the
// platform has one set of those listeners, so one job at a time runs.
// Failures are thrown as luma::Error.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "error/error.h"
#include "host/core/image_io.h"
#include "host/core/job_events.h"
#include "host/core/page_placement.h"
#include "host/core/print_options.h"
#include "platform/services/spooler_service.h"

namespace luma::host {

class DeliveryThread;
class DeviceContext;
class JobWatch;
class OpenedPrinter;
class RenderPlugin;
class SheetReport;
class SpoolFile;
class SpoolMark;
class SpoolReader;

struct JobStart {
    std::u16string printer;             // a printer of the spooler, by its name
    std::u16string document;            // the job's name in the spooler and on the port
    std::filesystem::path spoolFolder;  // where the job's spool file is made
    int pages = 0;                      // the pages to come, when known (for the progress)
    PrintListener onEvent;              // may be empty
};

// What the job has done so far, as the caller's thread last saw it; whole
// once the job has ended.
struct JobAccount {
    DWORD jobId = 0;
    int pages = 0;           // rendered
    int pagesDelivered = 0;  // rendered pages whose every byte the port's monitor took
    std::uint64_t spoolBytes = 0;
    std::uint64_t deliveredBytes = 0;
    bool delivering = false;          // the spool data went to the port's monitor
    bool delivered = false;           // which took every byte and closed the port
    bool sheetsKnown = false;         // the printer behind the port makes its sheets known
    std::filesystem::path printouts;  // where they land
    std::vector<std::filesystem::path> sheets;  // this job's, in print order
};

class PrintJob {
  public:
    // A job whose pages are rendered here. Throws luma::Error (an unknown
    // paper, an option the model does not offer, a record the driver
    // refuses with its own text, ...): nothing is spooled then.
    static std::unique_ptr<PrintJob> ToRender(const JobStart& start, const PrintOptions& options);
    // A job whose spool data is the job stream at `stream`, delivered as it
    // is. The stream is checked whole first, as `lumetra decode` reads it,
    // and must be of the command set the printer's monitor reads; throws
    // luma::Error (Input) otherwise, and nothing goes to the printer.
    static std::unique_ptr<PrintJob> OfStream(const JobStart& start,
                                              const std::filesystem::path& stream);
    ~PrintJob();  // a job not finished is aborted
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The record a rendered job prints with, and the name of its paper.
    const DriverDevMode& Record() const { return record_; }
    std::string PaperName() const;

    // Renders one page: the image placed on the page at `placed`, else as
    // the options' scaling says; the first one starts the delivery. Throws
    // luma::Error: the rendering's failure, or the delivery's when it has
    // failed; the job has ended then.
    void Page(const Image& image, const Placement* placed = nullptr);
    // The page lumarender draws on, in dots (the record's paper and
    // orientation); nothing before the document started or once it ended.
    std::optional<SIZEL> PageSize() const;
    // Ends the document and delivers the rest of the spool data; returns
    // once the printer took all of it and its sheets were filed. Throws
    // luma::Error: Cancelled, Device for the port or printer, and the rest.
    // The account holds what was delivered and printed either way.
    void Finish();
    // Ends the job, nothing more delivered: the spooler's job is cancelled
    // and a delivery under way ends at the port; returns once it has. The
    // account then holds what reached the printer. Nothing to do once the
    // job has ended.
    void Abort();

    // From any thread: the delivery stops before its next piece (also one it
    // waits for), a page before it starts, and Finish throws Cancelled.
    void Cancel();
    bool CancelRequested() const { return cancel_.load(); }

    const JobAccount& Account() const { return account_; }

  private:
    explicit PrintJob(const JobStart& start);
    void StartSpoolerJob();
    void StartDocument(const PrintOptions& options);
    // Aborts the job and throws the cause; or the spool file's own failure;
    // or, when the printer or a person stopped the job, the delivery's.
    [[noreturn]] void FailRendering(const luma::Error& cause);
    // Aborts the job and throws the delivery's failure.
    [[noreturn]] void FailDelivery();
    // The spooler's job and lumarender's document are cancelled, the
    // delivery stopped; returns the delivery's failure.
    std::optional<luma::Error> Stop();
    void StartDelivery(std::unique_ptr<SpoolReader> spool);
    // Waits for the delivery and takes what it did into the account.
    std::optional<luma::Error> EndDelivery();
    void Notify(const PrintEvent& event) const;
    void End();

    JobStart start_;
    PrintListener notify_;  // start_.onEvent, one call at a time
    luma::spooler::PrinterRecord printer_;
    std::unique_ptr<OpenedPrinter> opened_;
    std::unique_ptr<LumauiClient> lumaui_;
    DriverDevMode record_{};
    std::unique_ptr<SpoolFile> spool_;
    std::shared_ptr<SpoolMark> spoolMark_;  // set once: Cancel() stops a waiting delivery with it
    std::filesystem::path stream_;          // a job stream's: its spool data
    std::unique_ptr<RenderPlugin> plugin_;
    std::unique_ptr<DeviceContext> dc_;
    std::unique_ptr<JobWatch> watch_;
    std::unique_ptr<DeliveryThread> delivery_;
    std::shared_ptr<SheetReport> report_;  // of the printer behind the port, if it makes one
    std::size_t reportMark_ = 0;
    std::vector<std::uint64_t> pageEnds_;      // where each rendered page ends in the spool data
    std::atomic<std::uint64_t> delivered_{0};  // the delivery's thread counts
    bool cancelSent_ = false;                  // the delivery's thread's
    int bands_ = 1;
    bool docEnded_ = false;
    bool finished_ = false;
    std::atomic<bool> cancel_{false};
    JobAccount account_;
};

}  // namespace luma::host
