/*
 * Prints a list of image files as one job and reports what came of it. RunPrint loads the images
 * and settles the printer and its settings first, then RenderJob draws the pages into a spooler
 * job and hands back its bytes, which DeliverJob carries to the port. Meanwhile a JobWatch turns
 * spooler and message box callbacks into the same PrintEvent stream as the progress reports. A
 * rendering failure is thrown as CommandError, while a failed delivery, an unfiled sheet or an
 * unwritten trace ends up in the returned PrintSummary.
 */
#include "print_job.h"

#include <cerrno>
#include <cstring>

#include <memory>

#include "commands.h"
#include "engine_driver.h"
#include "image_io.h"
#include "lumaui_client.h"
#include "platform/error.h"
#include "platform/services/message_box_service.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "port_delivery.h"
#include "printer_lookup.h"
#include "printer_setup.h"

namespace lumetra {
namespace {

// Loads the images in the order given and holds them all in memory before the first is printed.
// One missing or unreadable image stops the whole request.
std::vector<Image> ReadImages(const std::vector<std::filesystem::path>& paths) {
    if (paths.empty()) throw CommandError("no image to print");
    std::vector<Image> images;
    for (const auto& path : paths) {
        // With the error code passed in, exists does not throw: a path that cannot be examined
        // counts as missing.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) throw CommandError(path.string() + ": no such file");
        try {
            images.push_back(ReadImage(path));
        } catch (const ImageError& e) {
            throw CommandError(e.what());
        }
    }
    return images;
}

std::string AnswerName(int answer) {
    switch (answer) {
        case IDRETRY: return "Retry";
        case IDCANCEL: return "Cancel";
        case IDOK: return "OK";
        default: return "answer " + std::to_string(answer);
    }
}

std::string JobControlText(DWORD command) {
    switch (command) {
        case JOB_CONTROL_CANCEL: return "the job was cancelled";
        case JOB_CONTROL_SENT_TO_PRINTER: return "the job was sent to the printer";
        case JOB_CONTROL_LAST_PAGE_EJECTED: return "the printer ejected the last page";
        default: return "job control " + std::to_string(command);
    }
}

// Listeners of the platform for the life of one job.
class JobWatch {
public:
    // Each listener keeps its own copy of onEvent and tests it first, since calling an empty
    // std::function would throw.
    JobWatch(const std::function<void(const PrintEvent&)>& onEvent) {
        auto& spooler = luma::spooler::Spooler::Instance();
        spooler.SetPortStatusListener([onEvent](const luma::spooler::PortStatusReport& report) {
            if (!onEvent) return;
            PrintEvent event{PrintEvent::PortStatus};
            // Status 0 wins over any text that came with it. Another status shows the report's
            // text, or its number when there is none, so a bare 5 reads "printer state 5".
            event.text = report.status == 0 ? "the printer is ready" : report.text.empty()
                                                                          ? "printer state " + std::to_string(report.status)
                                                                          : luma::ToUtf8(report.text);
            onEvent(event);
        });
        spooler.SetJobControlListener([onEvent](DWORD, DWORD command) {
            if (!onEvent) return;
            PrintEvent event{PrintEvent::JobControl};
            event.text = JobControlText(command);
            onEvent(event);
        });
        luma::msgbox::MessageBoxes::Instance().SetListener([onEvent](const luma::msgbox::MessageBoxRecord& box) {
            if (!onEvent) return;
            PrintEvent event{PrintEvent::Message};
            event.text = luma::ToUtf8(box.text);
            event.answer = AnswerName(box.answer);
            onEvent(event);
        });
    }
    // Runs when RunPrint returns or throws, so no listener outlives the job. It sets the listeners
    // to null rather than back to earlier ones, so two watches must not overlap.
    ~JobWatch() {
        auto& spooler = luma::spooler::Spooler::Instance();
        spooler.SetPortStatusListener(nullptr);
        spooler.SetJobControlListener(nullptr);
        luma::msgbox::MessageBoxes::Instance().SetListener(nullptr);
    }
    // A copy's destructor would clear the listeners while the original still needed them.
    JobWatch(const JobWatch&) = delete;
    JobWatch& operator=(const JobWatch&) = delete;
};

// The pages rendered by lumarender on the printer's handle: what it writes
// becomes the job's spool data.
std::vector<std::uint8_t> RenderJob(HANDLE printer, const DriverDevMode& record, const std::vector<Image>& images,
                                    const std::u16string& printerName, const std::u16string& documentName,
                                    DWORD& jobId, const std::function<void(const PrintEvent&)>& onEvent) {
    auto& spooler = luma::spooler::Spooler::Instance();
    std::u16string document = documentName;
    DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
    jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&docInfo));
    // With no job started there is nothing to end or cancel, so this error is thrown at once.
    if (!jobId) throw CommandError("the spooler would not start the job (error " + std::to_string(GetLastError()) + ")");
    // Rendering errors are noted here and thrown only at the end, because the started document
    // must first be closed and the job cancelled.
    std::string failure;
    try {
        RenderPlugin plugin;
        DeviceContext dc(plugin, printer, &record.dmPublic, printerName);
        const LONG bandHeight = dc.Surface()->sizlBitmap.cy;
        // Rounds up so that a partly filled last band counts: a page 1000 high in bands of 300
        // gives (1000 + 299) / 300 = 4. A height of zero cannot be divided by and counts as one
        // band.
        const int bands = bandHeight > 0 ? static_cast<int>((dc.PageHeight() + bandHeight - 1) / bandHeight) : 1;
        bool ok = dc.StartDoc(document, jobId);
        for (std::size_t i = 0; ok && i < images.size(); ++i) {
            int band = 0;
            ok = dc.PrintPage(&images[i], [&](POINTL) {
                if (!onEvent) return;
                PrintEvent event{PrintEvent::Rendering};
                event.page = static_cast<int>(i) + 1;
                event.pages = static_cast<int>(images.size());
                event.band = ++band;
                event.bands = bands;
                onEvent(event);
            });
        }
        // The document is ended after a failed page too, with the flag set to say so. A failure to
        // end it spoils the job as well.
        bool ended = dc.EndDoc(!ok);
        if (!ok || !ended) failure = "lumarender stopped writing the job (error " + std::to_string(GetLastError()) + ")";
    } catch (const EngineError& e) {
        failure = e.what();
    }
    EndDocPrinter(printer);
    // A job the spooler no longer knows counts as a failure even when rendering went well, since
    // its data is the result.
    auto job = spooler.FindJob(jobId);
    if (!failure.empty() || !job) {
        SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
        throw CommandError(failure.empty() ? "the job's spool data is gone" : failure);
    }
    return job->data;
}

}  // namespace

PrintSummary RunPrint(const PrintRequest& request, const HostContext& context,
                      const std::function<void(const PrintEvent&)>& onEvent) {
    // Everything a user can get wrong is found before anything is spooled.
    std::vector<Image> images = ReadImages(request.images);
    SetupChoices choices;
    choices.printouts = request.out;
    choices.scenario = request.scenario;
    choices.trace = request.trace;
    const AttachedPrinters& attached = EnsurePrinterSetup(context, choices);
    auto printer = ResolvePrinter(request.printer);
    LumauiClient lumaui;
    OpenedPrinter opened(printer.name);
    DriverDevMode record = FormJobRecord(lumaui, opened.Handle(), request.options);

    PrintSummary summary;
    summary.printer = luma::ToUtf8(printer.name);
    summary.pages = static_cast<int>(images.size());
    summary.copies = record.dmPublic.dmCopies;
    summary.printouts = attached.printouts;
    luma::sim::PrintOutput* output = OutputFor(printer.name);
    // The output may already hold sheets of earlier jobs. With 3 prints before, the loop below
    // skips sheets numbered up to 3 and takes those from 4 on.
    const std::size_t printsBefore = output ? output->Prints() : 0;

    JobWatch watch(onEvent);
    const std::u16string document = luma::ToUtf16(request.images.front().filename().string());
    std::vector<std::uint8_t> spool =
        RenderJob(opened.Handle(), record, images, printer.name, document, summary.jobId, onEvent);
    summary.spoolBytes = spool.size();
    if (onEvent) {
        PrintEvent event{PrintEvent::Rendered};
        event.bytes = spool.size();
        onEvent(event);
    }

    DeliveryTarget target{MonitorForDriver(printer.driverName), printer.portName, printer.name, summary.jobId,
                          document};
    DeliveryOutcome outcome = DeliverJob(target, spool, [&](const DeliveryProgress& progress) {
        // Kept up to date even without a listener, because SummaryLine needs the count for a job
        // that stops midway.
        summary.deliveredBytes = progress.delivered;
        if (!onEvent) return;
        // A wait of 2 seconds or more is reported in addition to the delivery progress, not
        // instead of it.
        if (progress.waitedMs >= 2000) {
            PrintEvent waiting{PrintEvent::Waiting};
            waiting.waitedMs = progress.waitedMs;
            onEvent(waiting);
        }
        PrintEvent event{PrintEvent::Delivering};
        event.bytes = progress.delivered;
        event.totalBytes = progress.total;
        onEvent(event);
    });
    summary.completed = outcome.completed;
    summary.cancelled = outcome.cancelled;
    summary.failure = outcome.failure;
    if (output) {
        // A sheet that could not be filed fails the job, however well it printed.
        for (const luma::sim::FiledSheet& filed : output->Filed()) {
            if (filed.number <= printsBefore) continue;
            if (!filed.png.empty()) summary.sheets.push_back(filed.png);
            // Only a job still counted as completed takes the error, so the first filing error is
            // kept and a delivery failure is not overwritten.
            if (!filed.error.empty() && summary.completed) {
                summary.completed = false;
                summary.failure = filed.error;
            }
        }
    }
    // Flush comes before the test of completed, so it is attempted for failed jobs too, but it
    // changes the result only of a job that had succeeded.
    if (attached.trace && !attached.trace->Flush() && summary.completed) {
        summary.completed = false;
        summary.failure = "cannot write the trace file " + attached.trace->Path().string() + ": " +
                          std::strerror(attached.trace->WriteError());
    }
    luma::spooler::Spooler::Instance().ForgetJob(summary.jobId);
    return summary;
}

// A finished job reads like: printed 2 pages x 1 copy on "P": 2 sheets in out. Otherwise the line
// gives the bytes delivered out of those spooled, and a reason only if the job failed rather than
// was cancelled.
std::string SummaryLine(const PrintSummary& s) {
    std::string pages = std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages");
    std::string copies = std::to_string(s.copies) + (s.copies == 1 ? " copy" : " copies");
    std::string sheets = std::to_string(s.sheets.size()) + (s.sheets.size() == 1 ? " sheet" : " sheets");
    if (s.completed)
        return "printed " + pages + " x " + copies + " on \"" + s.printer + "\": " + sheets + " in " +
               s.printouts.string();
    std::string what = s.cancelled ? "cancelled" : "failed";
    return "job " + what + " on \"" + s.printer + "\" after " + std::to_string(s.deliveredBytes) + " of " +
           std::to_string(s.spoolBytes) + " bytes (" + pages + "; " + sheets + " printed)" +
           (s.cancelled || s.failure.empty() ? "" : ": " + s.failure);
}

}  // namespace lumetra
