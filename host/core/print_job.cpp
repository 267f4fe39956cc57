#include "host/core/print_job.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "host/core/command_error.h"
#include "host/core/engine_driver.h"
#include "host/core/image_io.h"
#include "host/core/input_file.h"
#include "host/core/lumaui_client.h"
#include "host/core/mapped_file.h"
#include "host/core/output_file.h"
#include "host/core/photo_input.h"
#include "host/core/port_delivery.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "platform/error.h"
#include "platform/services/message_box_service.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"

namespace luma::host {
namespace {

Photo ReadPhotoOrFail(const std::filesystem::path& path, const PhotoChoices& choices) {
    try {
        return ReadPhoto(path, choices);
    } catch (const ImageError& e) {
        throw CommandError(e.what());
    }
}

// Every photo is checked as an input before anything is spooled; only the
// first is decoded now (the job may take its orientation from it), the
// others as their pages come.
Photo CheckPhotosReadFirst(const std::vector<std::filesystem::path>& paths,
                           const PhotoChoices& choices) {
    if (paths.empty()) throw CommandError("no image to print");
    for (const auto& path : paths) ::close(OpenInput(path, "photo", kMaxImageBytes, nullptr));
    return ReadPhotoOrFail(paths.front(), choices);
}

std::string PaperName(const LumauiClient& lumaui, HANDLE printer, SHORT code) {
    for (const auto& paper : lumaui.Papers(printer))
        if (paper.code == code) return luma::ToUtf8(paper.name);
    return "paper " + std::to_string(code);
}

// A photo on its page: when the job took its orientation from the first
// photo, a photo of the other orientation is turned a quarter so that it
// fills the paper all the same.
// `overStored`: the job took its first photo's orientation over the one the
// printing preferences keep, which the first photo's line says.
Image PageOf(Photo& photo, std::size_t index, const PrintRequest& request, const std::string& paper,
             bool pageLandscape, bool autoOrientation, bool overStored,
             const std::function<void(const PrintEvent&)>& onEvent) {
    const bool turned =
        autoOrientation && TurnsOnto(photo.image.width, photo.image.height, pageLandscape);
    if (onEvent && !photo.warning.empty()) {
        PrintEvent warning{PrintEvent::Warning};
        warning.text = photo.warning;
        onEvent(warning);
    }
    if (onEvent) {
        PrintEvent event{PrintEvent::Photo};
        event.page = static_cast<int>(index) + 1;
        event.pages = static_cast<int>(request.images.size());
        event.text =
            PhotoLine(request.images[index].filename().string(), photo, request.options.scaling,
                      paper, pageLandscape, turned, overStored && index == 0);
        onEvent(event);
    }
    return turned ? TurnedForPage(photo.image, pageLandscape) : std::move(photo.image);
}

std::string AnswerName(int answer) {
    switch (answer) {
        case IDRETRY:
            return "Retry";
        case IDCANCEL:
            return "Cancel";
        case IDOK:
            return "OK";
        default:
            return "answer " + std::to_string(answer);
    }
}

std::string JobControlText(DWORD command) {
    switch (command) {
        case JOB_CONTROL_CANCEL:
            return "the job was cancelled";
        case JOB_CONTROL_SENT_TO_PRINTER:
            return "the job was sent to the printer";
        case JOB_CONTROL_LAST_PAGE_EJECTED:
            return "the printer ejected the last page";
        default:
            return "job control " + std::to_string(command);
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
            event.text = report.status == 0    ? "the printer is ready"
                         : report.text.empty() ? "printer state " + std::to_string(report.status)
                                               : luma::ToUtf8(report.text);
            onEvent(event);
        });
        spooler.SetJobControlListener([onEvent](DWORD, DWORD command) {
            if (!onEvent) return;
            PrintEvent event{PrintEvent::JobControl};
            event.text = JobControlText(command);
            onEvent(event);
        });
        luma::msgbox::MessageBoxes::Instance().SetListener(
            [onEvent](const luma::msgbox::MessageBoxRecord& box) {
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

// The pages rendered by lumarender on the printer's handle, each made by
// `page` when its turn comes, so one page is held at a time; what the plug-in
// writes goes to the spool file.
void RenderJob(HANDLE printer, const DriverDevMode& record, std::size_t pages,
               const std::function<Image(std::size_t)>& page, Scaling scaling,
               const std::u16string& printerName, const std::u16string& documentName, DWORD& jobId,
               const std::function<void(const PrintEvent&)>& onEvent) {
    auto& spooler = luma::spooler::Spooler::Instance();
    std::u16string document = documentName;
    DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
    jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&docInfo));
    if (!jobId)
        throw CommandError("the spooler would not start the job (error " +
                           std::to_string(GetLastError()) + ")");
    std::string failure;
    try {
        RenderPlugin plugin;
        DeviceContext dc(plugin, printer, &record.dmPublic, printerName);
        dc.scaling = scaling;
        const LONG bandHeight = dc.Surface()->sizlBitmap.cy;
        const int bands =
            bandHeight > 0 ? static_cast<int>((dc.PageHeight() + bandHeight - 1) / bandHeight) : 1;
        bool ok = dc.StartDoc(document, jobId);
        for (std::size_t i = 0; ok && i < pages; ++i) {
            int band = 0;
            const Image image = page(i);
            ok = dc.PrintPage(&image, [&](POINTL) {
                if (!onEvent) return;
                PrintEvent event{PrintEvent::Rendering};
                event.page = static_cast<int>(i) + 1;
                event.pages = static_cast<int>(pages);
                event.band = ++band;
                event.bands = bands;
                onEvent(event);
            });
        }
        bool ended = dc.EndDoc(!ok);
        if (!ok || !ended)
            failure =
                "lumarender stopped writing the job (error " + std::to_string(GetLastError()) + ")";
    } catch (const EngineError& e) {
        failure = e.what();
    } catch (const CommandError& e) {
        failure = e.what();
    }
    EndDocPrinter(printer);
    if (!failure.empty() || !spooler.FindJob(jobId)) {
        SetJobW(printer, jobId, 0, nullptr, JOB_CONTROL_CANCEL);
        throw CommandError(failure.empty() ? "the job's spool data is gone" : failure);
    }
}

// The job's spool data in a file of the state folder, as a spooler keeps
// it: written while the pages render, delivered from there, removed after.
class SpoolFile {
  public:
    explicit SpoolFile(const std::filesystem::path& folder) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        SweepDeadRuns(folder);
        std::string pattern =
            (folder / ("job." + std::to_string(::getpid()) + ".XXXXXX.spl")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd_ = ::mkstemps(name.data(), 4);
        if (fd_ < 0)
            throw CommandError("cannot make a spool file in " + folder.string() + ": " +
                               std::strerror(errno));
        path_ = name.data();
        writer_ = std::make_unique<OutputFile>(path_);
        ::close(fd_);
        fd_ = -1;
    }
    ~SpoolFile() {
        writer_.reset();
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;
    OutputFile& Writer() { return *writer_; }
    const std::filesystem::path& Path() const { return path_; }

  private:
    // Spool files (and their parts) of runs that were killed: "job.<pid>." at
    // the start of the name, after a leading dot for a part.
    static void SweepDeadRuns(const std::filesystem::path& folder) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::string name = it->path().filename().string();
            if (!name.empty() && name.front() == '.') name.erase(0, 1);
            if (name.rfind("job.", 0) != 0) continue;
            const std::size_t dot = name.find('.', 4);
            const std::string digits = name.substr(4, dot == std::string::npos ? 0 : dot - 4);
            if (digits.empty() || digits.size() > 10 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                continue;
            const long long pid = std::atoll(digits.c_str());
            if (pid <= 0 || pid > 0x7FFFFFFF || pid == ::getpid()) continue;
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }

    int fd_ = -1;
    std::filesystem::path path_;
    std::unique_ptr<OutputFile> writer_;
};

}  // namespace

PrintSummary RunPrint(const PrintRequest& request, const HostContext& context,
                      const std::function<void(const PrintEvent&)>& onEvent) {
    // Everything a user can get wrong is found before anything is spooled.
    const PhotoChoices photoChoices{request.options.colorManagement};
    std::optional<Photo> first = CheckPhotosReadFirst(request.images, photoChoices);
    // Unless the page's orientation was asked for, the job takes its first photo's.
    PrintOptions options = request.options;
    const bool autoOrientation =
        !options.landscape && !options.portrait && options.devmodeFile.empty();
    if (autoOrientation) {
        options.landscape = WantsLandscape(first->image.width, first->image.height);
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
    const std::string paper = PaperName(lumaui, opened.Handle(), record.dmPublic.dmPaperSize);
    const bool pageLandscape = record.dmPublic.dmOrientation == DMORIENT_LANDSCAPE;
    const auto stored = autoOrientation ? StoredLandscape(opened.Handle()) : std::nullopt;
    const bool overStored = stored && *stored != pageLandscape;
    auto page = [&](std::size_t index) {
        Photo photo = index == 0 && first ? std::move(*first)
                                          : ReadPhotoOrFail(request.images[index], photoChoices);
        first.reset();
        return PageOf(photo, index, request, paper, pageLandscape, autoOrientation, overStored,
                      onEvent);
    };

    PrintSummary summary;
    summary.printer = luma::ToUtf8(printer.name);
    summary.pages = static_cast<int>(request.images.size());
    summary.copies = record.dmPublic.dmCopies;
    summary.printouts = attached.printouts;
    luma::sim::PrintOutput* output = OutputFor(printer.name);
    const std::size_t printsBefore = output ? output->Prints() : 0;

    JobWatch watch(onEvent);
    const std::u16string document = luma::ToUtf16(request.images.front().filename().string());
    SpoolFile spoolFile(context.stateDir / "spool");
    OutputFile& writer = spoolFile.Writer();
    luma::spooler::Spooler::Instance().SetNextJobSink(
        [&writer](const std::uint8_t* data, std::size_t size) -> std::size_t {
            return writer.Write(data, size) ? size : 0;
        });
    try {
        RenderJob(opened.Handle(), record, request.images.size(), page, request.options.scaling,
                  printer.name, document, summary.jobId, onEvent);
    } catch (const CommandError&) {
        // A spool file that could not take the job is the cause to name (a full
        // disk), not the plug-in that then stopped writing.
        if (!writer.Error().empty()) throw CommandError(writer.Error());
        throw;
    }
    writer.Commit();
    const MappedFile spool(spoolFile.Path());
    summary.spoolBytes = spool.Bytes().size();
    if (onEvent) {
        PrintEvent event{PrintEvent::Rendered};
        event.bytes = summary.spoolBytes;
        onEvent(event);
    }

    DeliveryTarget target{MonitorForDriver(printer.driverName), printer.portName, printer.name,
                          summary.jobId, document};
    std::uint64_t released = 0;
    DeliveryOutcome outcome =
        DeliverJob(target, spool.Bytes(), [&](const DeliveryProgress& progress) {
            summary.deliveredBytes = progress.delivered;
            // What the port has taken is not needed again: it leaves memory, so a
            // job of many pages is delivered in the room of a few pieces.
            released = spool.Release(released, progress.delivered);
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
    summary.sheetsKnown = output != nullptr;
    if (output) {
        // A sheet that could not be filed fails the job, however well it printed.
        for (const luma::sim::FiledSheet& filed : output->Filed()) {
            if (filed.number <= printsBefore) continue;
            if (!filed.png.empty()) summary.sheets.push_back(filed.png);
            if (!filed.error.empty() && summary.completed) {
                summary.completed = false;
                summary.failure = filed.error;
            }
        }
    }
    if (attached.trace && !attached.trace->Flush() && summary.completed) {
        summary.completed = false;
        summary.failure = "cannot write the trace file " + attached.trace->Path().string() + ": " +
                          std::strerror(attached.trace->WriteError());
    }
    luma::spooler::Spooler::Instance().ForgetJob(summary.jobId);
    return summary;
}

std::string SummaryLine(const PrintSummary& s) {
    std::string pages = std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages");
    std::string copies = std::to_string(s.copies) + (s.copies == 1 ? " copy" : " copies");
    std::string sheets =
        std::to_string(s.sheets.size()) + (s.sheets.size() == 1 ? " sheet" : " sheets");
    // Without a printer of ours behind the port nothing is known of sheets:
    // the line says what was delivered, never "0 sheets".
    if (s.completed && !s.sheetsKnown)
        return "printed " + pages + " x " + copies + " on \"" + s.printer +
               "\": " + std::to_string(s.deliveredBytes) + " bytes delivered to its port";
    if (s.completed)
        return "printed " + pages + " x " + copies + " on \"" + s.printer + "\": " + sheets +
               " in " + s.printouts.string();
    std::string what = s.cancelled ? "cancelled" : "failed";
    return "job " + what + " on \"" + s.printer + "\" after " + std::to_string(s.deliveredBytes) +
           " of " + std::to_string(s.spoolBytes) + " bytes (" + pages +
           (s.sheetsKnown ? "; " + sheets + " printed" : "") + ")" +
           (s.cancelled || s.failure.empty() ? "" : ": " + s.failure);
}

}  // namespace luma::host
