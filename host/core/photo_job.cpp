#include "host/core/photo_job.h"

#include <unistd.h>

#include "host/core/input_file.h"
#include "host/core/page_placement.h"
#include "host/core/photo_input.h"
#include "host/core/print_job.h"
#include "host/core/printer_lookup.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

// Every photo is checked as an input before anything is spooled; only the
// first is decoded now (the job may take its orientation from it), the
// others as their pages come.
Photo CheckPhotosReadFirst(const std::vector<std::filesystem::path>& paths,
                           const PhotoChoices& choices) {
    if (paths.empty()) throw Error::Usage("no image to print");
    for (const auto& path : paths) ::close(OpenInput(path, "photo", kMaxImageBytes, nullptr));
    return ReadPhoto(paths.front(), choices);
}

// A photo on its page: when the job took its orientation from the first
// photo, a photo of the other orientation is turned a quarter so that it
// fills the paper all the same. `overStored`: the job took its first photo's
// orientation over the one the printing preferences keep, which the first
// photo's line says.
Image PageOf(Photo& photo, std::size_t index, const PrintRequest& request, const std::string& paper,
             bool pageLandscape, bool autoOrientation, bool overStored,
             const PrintListener& onEvent) {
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

}  // namespace

PrintSummary RunPrint(const PrintRequest& request, const HostContext& context,
                      const PrintListener& onEvent) {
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
    const auto printer = ResolvePrinter(request.printer);
    JobStart start{printer.name, luma::ToUtf16(request.images.front().filename().string()),
                   context.stateDir / "spool", static_cast<int>(request.images.size()), onEvent};
    const auto job = PrintJob::ToRender(start, options);
    const std::string paper = job->PaperName();
    const bool pageLandscape = job->Record().dmPublic.dmOrientation == DMORIENT_LANDSCAPE;
    const auto stored =
        autoOrientation ? StoredLandscape(OpenedPrinter(printer.name).Handle()) : std::nullopt;
    const bool overStored = stored && *stored != pageLandscape;

    PrintSummary summary;
    summary.printer = luma::ToUtf8(printer.name);
    summary.pages = static_cast<int>(request.images.size());
    summary.copies = job->Record().dmPublic.dmCopies;
    try {
        for (std::size_t i = 0; i < request.images.size(); ++i) {
            Photo photo = i == 0 ? std::move(*first) : ReadPhoto(request.images[i], photoChoices);
            first.reset();
            job->Page(PageOf(photo, i, request, paper, pageLandscape, autoOrientation, overStored,
                             onEvent));
        }
        job->Finish();
    } catch (const Error& e) {
        // Pages go to the printer while later ones are read and rendered: a
        // failure once the first went to the port is the summary's, which
        // says what was printed.
        job->Abort();
        if (!job->Account().delivering) throw;
        summary.failure = e;
    }
    const JobAccount& account = job->Account();
    summary.pagesDelivered = account.pagesDelivered;
    summary.spoolBytes = account.spoolBytes;
    summary.deliveredBytes = account.deliveredBytes;
    summary.printouts = account.printouts;
    summary.sheets = account.sheets;
    summary.sheetsKnown = account.sheetsKnown;
    return summary;
}

std::string SummaryLine(const PrintSummary& s) {
    std::string pages = std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages");
    std::string copies = std::to_string(s.copies) + (s.copies == 1 ? " copy" : " copies");
    std::string sheets =
        std::to_string(s.sheets.size()) + (s.sheets.size() == 1 ? " sheet" : " sheets");
    // Without a printer that makes its sheets known behind the port nothing
    // is known of sheets: the line says what was delivered, never "0 sheets".
    if (s.Completed() && !s.sheetsKnown)
        return "printed " + pages + " x " + copies + " on \"" + s.printer +
               "\": " + std::to_string(s.deliveredBytes) + " bytes delivered to its port";
    if (s.Completed())
        return "printed " + pages + " x " + copies + " on \"" + s.printer + "\": " + sheets +
               " in " + s.printouts.string();
    std::string what = s.Cancelled() ? "cancelled" : "failed";
    return "job " + what + " on \"" + s.printer + "\" after " + std::to_string(s.deliveredBytes) +
           " of " + std::to_string(s.spoolBytes) + " bytes (" + std::to_string(s.pagesDelivered) +
           " of " + pages + " reached the printer" +
           (s.sheetsKnown ? "; " + sheets + " printed" : "") + ")" +
           (s.Cancelled() ? "" : ": " + s.FailureText());
}

}  // namespace luma::host
