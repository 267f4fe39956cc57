// One print job on its way to the printer: the one road of `lumetra print`
// and `lumetra send` and of lumetra-app's photos, rasters and job streams.
//
//   start   the job's settings record formed from the options (FormJobRecord
//           through lumaui), the spooler's job and lumarender's document
//           started, a spool file of its own made for the pages;
//   page    each page rendered band by band into the spool file;
//   finish  the document ended, the spool file delivered through the port's
//           monitor from a memory map whose delivered parts are let go, the
//           sheets of the printer behind the port counted;
//   abort   the job ended without delivering anything.
//
// A job whose spool data is already a job stream takes the same road from
// the delivery on. Progress, printer messages, port states and job controls
// come to the job's listener as PrintEvents while the job lives; the
// platform has one set of those listeners, so one job at a time runs.
// Failures are thrown as luma::Error.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error/error.h"
#include "host/core/image_io.h"
#include "host/core/job_events.h"
#include "host/core/page_placement.h"
#include "host/core/print_options.h"
#include "platform/services/spooler_service.h"

namespace luma::host {

class DeviceContext;
class JobWatch;
class OpenedPrinter;
class RenderPlugin;
class SpoolFile;
class SpoolReader;

struct JobStart {
    std::u16string printer;             // a printer of the spooler, by its name
    std::u16string document;            // the job's name in the spooler and on the port
    std::filesystem::path spoolFolder;  // where the job's spool file is made
    int pages = 0;                      // the pages to come, when known (for the progress)
    PrintListener onEvent;              // may be empty
};

// What the job has done so far.
struct JobAccount {
    DWORD jobId = 0;
    int pages = 0;  // rendered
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
    // the options' scaling says. Throws luma::Error.
    void Page(const Image& image, const Placement* placed = nullptr);
    // The page lumarender draws on, in dots (the record's paper and
    // orientation); nothing before the document started or once it ended.
    std::optional<SIZEL> PageSize() const;
    // Ends the document and delivers the spool data; returns once the
    // printer took all of it and its sheets were filed. Throws luma::Error:
    // Cancelled, Device for the port or printer, and the rest. The account
    // holds what was delivered and printed either way.
    void Finish();
    // Ends the job without delivering anything: the spooler's job is
    // cancelled. Nothing to do once the job finished.
    void Abort();

    // From any thread: the delivery stops before its next piece, a page
    // before it starts, and Finish throws Cancelled.
    void Cancel() { cancel_.store(true); }
    bool CancelRequested() const { return cancel_.load(); }

    const JobAccount& Account() const { return account_; }

  private:
    explicit PrintJob(const JobStart& start);
    void StartSpoolerJob();
    void StartDocument(const PrintOptions& options);
    // Aborts the job and throws the cause, or the spool file's own failure.
    [[noreturn]] void FailRendering(const luma::Error& cause);
    void Deliver(SpoolReader& spool);
    void End();

    JobStart start_;
    luma::spooler::PrinterRecord printer_;
    std::unique_ptr<OpenedPrinter> opened_;
    std::unique_ptr<LumauiClient> lumaui_;
    DriverDevMode record_{};
    std::unique_ptr<SpoolFile> spool_;
    std::filesystem::path stream_;  // a job stream's: its spool data
    std::unique_ptr<RenderPlugin> plugin_;
    std::unique_ptr<DeviceContext> dc_;
    std::unique_ptr<JobWatch> watch_;
    int bands_ = 1;
    bool docEnded_ = false;
    bool finished_ = false;
    bool cancelSent_ = false;
    std::atomic<bool> cancel_{false};
    JobAccount account_;
};

}  // namespace luma::host
