#include "host/core/print_job.h"

#include <memory>

#include "host/core/command_error.h"
#include "host/core/engine_driver.h"
#include "host/core/image_io.h"
#include "host/core/lumaui_client.h"
#include "host/core/photo_input.h"
#include "platform/error.h"
#include "platform/services/message_box_service.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "host/core/port_delivery.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"

namespace luma::host {
namespace {

std::vector<Photo> ReadPhotos(const std::vector<std::filesystem::path>& paths, const PhotoChoices& choices) {
    if (paths.empty()) throw CommandError("no image to print");
    std::vector<Photo> photos;
    for (const auto& path : paths) {
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) throw CommandError(path.string() + ": no such file");
        try {
            photos.push_back(ReadPhoto(path, choices));
        } catch (const ImageError& e) {
            throw CommandError(e.what());
        }
    }
    return photos;
}

std::string PaperName(const LumauiClient& lumaui, HANDLE printer, SHORT code) {
    for (const auto& paper : lumaui.Papers(printer))
        if (paper.code == code) return luma::ToUtf8(paper.name);
    return "paper " + std::to_string(code);
}

// Each photo on its page: when the job took its orientation from the first
// photo, a photo of the other orientation is turned a quarter so that it
// fills the paper all the same.
std::vector<Image> PagesOf(std::vector<Photo>& photos, const PrintRequest& request,
                           const std::string& paper, bool pageLandscape, bool autoOrientation,
                           const std::function<void(const PrintEvent&)>& onEvent) {
    std::vector<Image> pages;
    for (std::size_t i = 0; i < photos.size(); ++i) {
        Photo& photo = photos[i];
        const bool turned = autoOrientation && TurnsOnto(photo.image.width, photo.image.height, pageLandscape);
        if (onEvent && !photo.warning.empty()) {
            PrintEvent warning{PrintEvent::Warning};
            warning.text = photo.warning;
            onEvent(warning);
        }
        if (onEvent) {
            PrintEvent event{PrintEvent::Photo};
            event.page = static_cast<int>(i) + 1;
            event.pages = static_cast<int>(photos.size());
            event.text = PhotoLine(request.images[i].filename().string(), photo, request.options.scaling, paper,
                                   pageLandscape, turned);
            onEvent(event);
        }
        pages.push_back(turned ? TurnedForPage(photo.image, pageLandscape) : std::move(photo.image));
    }
    return pages;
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
    JobWatch(const std::function<void(const PrintEvent&)>& onEvent) {
        auto& spooler = luma::spooler::Spooler::Instance();
        spooler.SetPortStatusListener([onEvent](const luma::spooler::PortStatusReport& report) {
            if (!onEvent) return;
            PrintEvent event{PrintEvent::PortStatus};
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
    ~JobWatch() {
        auto& spooler = luma::spooler::Spooler::Instance();
        spooler.SetPortStatusListener(nullptr);
        spooler.SetJobControlListener(nullptr);
        luma::msgbox::MessageBoxes::Instance().SetListener(nullptr);
    }
    JobWatch(const JobWatch&) = delete;
    JobWatch& operator=(const JobWatch&) = delete;
};

// The pages rendered by lumarender on the printer's handle: what it writes
// becomes the job's spool data.
std::vector<std::uint8_t> RenderJob(HANDLE printer, const DriverDevMode& record, const std::vector<Image>& images,
                                    Scaling scaling, const std::u16string& printerName,
                                    const std::u16string& documentName, DWORD& jobId,
                                    const std::function<void(const PrintEvent&)>& onEvent) {
    auto& spooler = luma::spooler::Spooler::Instance();
    std::u16string document = documentName;
    DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
    jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&docInfo));
    if (!jobId) throw CommandError("the spooler would not start the job (error " + std::to_string(GetLastError()) + ")");
    std::string failure;
    try {
        RenderPlugin plugin;
        DeviceContext dc(plugin, printer, &record.dmPublic, printerName);
        dc.scaling = scaling;
        const LONG bandHeight = dc.Surface()->sizlBitmap.cy;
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
        bool ended = dc.EndDoc(!ok);
        if (!ok || !ended) failure = "lumarender stopped writing the job (error " + std::to_string(GetLastError()) + ")";
    } catch (const EngineError& e) {
        failure = e.what();
    }
    EndDocPrinter(printer);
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
    std::vector<Photo> photos = ReadPhotos(request.images, {request.options.colourManagement});
    // Unless the page's orientation was asked for, the job takes its first photo's.
    PrintOptions options = request.options;
    const bool autoOrientation = !options.landscape && !options.portrait && options.devmodeFile.empty();
    if (autoOrientation) {
        options.landscape = WantsLandscape(photos.front().image.width, photos.front().image.height);
        options.portrait = !options.landscape;
    }
    SetupChoices choices;
    choices.printouts = request.out;
    choices.scenario = request.scenario;
    choices.trace = request.trace;
    const AttachedPrinters& attached = EnsurePrinterSetup(context, choices);
    auto printer = ResolvePrinter(request.printer);
    LumauiClient lumaui;
    OpenedPrinter opened(printer.name);
    DriverDevMode record = FormJobRecord(lumaui, opened.Handle(), options);
    const std::vector<Image> images =
        PagesOf(photos, request, PaperName(lumaui, opened.Handle(), record.dmPublic.dmPaperSize),
                record.dmPublic.dmOrientation == DMORIENT_LANDSCAPE, autoOrientation, onEvent);

    PrintSummary summary;
    summary.printer = luma::ToUtf8(printer.name);
    summary.pages = static_cast<int>(images.size());
    summary.copies = record.dmPublic.dmCopies;
    summary.printouts = attached.printouts;
    luma::sim::PrintOutput* output = OutputFor(printer.name);
    const std::size_t printsBefore = output ? output->Prints() : 0;

    JobWatch watch(onEvent);
    const std::u16string document = luma::ToUtf16(request.images.front().filename().string());
    std::vector<std::uint8_t> spool =
        RenderJob(opened.Handle(), record, images, request.options.scaling, printer.name, document, summary.jobId,
                  onEvent);
    summary.spoolBytes = spool.size();
    if (onEvent) {
        PrintEvent event{PrintEvent::Rendered};
        event.bytes = spool.size();
        onEvent(event);
    }

    DeliveryTarget target{MonitorForDriver(printer.driverName), printer.portName, printer.name, summary.jobId,
                          document};
    DeliveryOutcome outcome = DeliverJob(target, spool, [&](const DeliveryProgress& progress) {
        summary.deliveredBytes = progress.delivered;
        if (!onEvent) return;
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
        for (std::size_t n = printsBefore + 1; n <= output->Prints(); ++n) summary.sheets.push_back(SheetPath(printer.name, n));
    }
    if (attached.trace) attached.trace->Flush();
    luma::spooler::Spooler::Instance().ForgetJob(summary.jobId);
    return summary;
}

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

}  // namespace luma::host
