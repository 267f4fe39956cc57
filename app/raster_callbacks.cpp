#include "raster_callbacks.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "error/error.h"
#include "host/core/image_io.h"
#include "host/core/page_placement.h"
#include "host/core/photo_input.h"
#include "job_memory.h"
#include "job_session.h"
#include "job_settings.h"
#include "pdf_pages.h"
#include "print_scaling.h"
#include "queue_order.h"

namespace luma::app {
namespace {

// A job's session and the page its lines are filling.
struct RasterJob {
    std::unique_ptr<JobSession> session;
    std::optional<luma::host::Image> page;
    unsigned bytesPerPixel = 3;
    unsigned lines = 0;   // of the page, written so far
    int pages = 0;        // handed to the job, which may have sent them
    bool failed = false;  // nothing more of the job is sent
};

// The end of a job's work: the printer's next job is the oldest waiting,
// and what the job freed goes back to the system.
void JobEnded(pappl_job_t* job) {
    KeepOldestNext(job);
    ReturnJobMemory();
}

// A page whose lines did not all come: the document was cut short.
void CheckWhole(const RasterJob& raster) {
    const auto height = static_cast<unsigned>(raster.page->height);
    if (raster.lines < height)
        throw luma::Error::Input("the document ended after " + std::to_string(raster.lines) +
                                 " of " + std::to_string(height) + " lines" +
                                 (raster.pages ? " of page " + std::to_string(raster.pages + 1) +
                                                     "; only the pages before it were sent"
                                               : "; nothing was sent"));
}

RasterJob* Of(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

luma::host::PrintOptions OptionsOf(pappl_job_t* job, const pappl_pr_options_t& options) {
    return ChoicesFromIpp(job, options, PapersOfModel(ModelOf(papplJobGetPrinter(job))));
}

// Runs one step of the job; a failure is the job's state, told once. Nothing
// is thrown back into PAPPL.
template <typename Step>
bool Reported(pappl_job_t* job, Step step) {
    try {
        step();
        return true;
    } catch (const luma::Error& e) {
        ReportJobFailure(job, e);
    } catch (const std::exception& e) {
        ReportJobFailure(job, luma::Error::System(e.what()));
    }
    return false;
}

// The job's document. PAPPL removes it when a job is cancelled just as it
// starts, so a job can reach its filter without one.
std::string JobFile(pappl_job_t* job) {
    const char* file = papplJobGetFilename(job);
    if (!file) throw luma::Error::Cancelled("the job has no document any more: it was cancelled");
    return file;
}

// A job's print options, deleted when the step that uses them ends.
struct OptionsDeleter {
    void operator()(pappl_pr_options_t* options) const { papplJobDeletePrintOptions(options); }
};
using JobOptions = std::unique_ptr<pappl_pr_options_t, OptionsDeleter>;

JobOptions OptionsFor(pappl_job_t* job, unsigned pages) {
    JobOptions options(papplJobCreatePrintOptions(job, pages, true));
    if (!options) throw luma::Error::System("PAPPL gave the job no options");
    return options;
}

// A filter of a whole document: a job cancelled before it started prints
// nothing; either way the printer then goes on to the oldest pending job.
template <typename Step>
bool WholeDocument(pappl_job_t* job, Step step) {
    ReleaseHeldJobs();
    const bool printed = !CancelledBeforeStart(job) && Reported(job, step);
    JobEnded(job);
    return printed;
}

// The weights add up to 1000 and the 500 rounds to nearest: pure red 255 gives (76245 + 500) /
// 1000 = 76, and white stays 255.
void MakeGrey(luma::host::Image& image) {
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x) {
            std::uint8_t* p = image.Pixel(x, y);
            // Rec. 601 weights on blue, green, red, rounded.
            const std::uint8_t grey =
                static_cast<std::uint8_t>((114 * p[0] + 587 * p[1] + 299 * p[2] + 500) / 1000);
            p[0] = p[1] = p[2] = grey;
        }
}

}  // namespace

bool RasterStartJob(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*) {
    ReleaseHeldJobs();
    return Reported(job, [&] {
        auto raster = std::make_unique<RasterJob>();
        raster->session = JobSession::ToRender(job, OptionsOf(job, *options));
        papplJobSetData(job, raster.release());
    });
}

bool RasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
    RasterJob* raster = Of(job);
    if (!raster) return false;
    return Reported(job, [&] {
        const auto& h = options->header;
        const bool rgb = h.cupsBitsPerPixel == 24 && h.cupsBitsPerColor == 8;
        const bool grey = h.cupsBitsPerPixel == 8 && h.cupsBitsPerColor == 8;
        if (!rgb && !grey)
            throw luma::Error::Input("raster of " + std::to_string(h.cupsBitsPerPixel) +
                                     " bits per pixel is not sRGB or grey with 8 bits");
        if (h.cupsWidth == 0 || h.cupsHeight == 0 ||
            static_cast<std::size_t>(h.cupsWidth) * h.cupsHeight > luma::host::kMaxImagePixels)
            throw luma::Error::Input("a page of " + std::to_string(h.cupsWidth) + "x" +
                                     std::to_string(h.cupsHeight) + " dots is too large");
        raster->page =
            luma::host::MakeImage(static_cast<long>(h.cupsWidth), static_cast<long>(h.cupsHeight));
        raster->bytesPerPixel = rgb ? 3 : 1;
        raster->lines = 0;
    });
}

bool RasterWriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
                     const unsigned char* line) {
    RasterJob* raster = Of(job);
    if (!raster || !raster->page || y >= static_cast<unsigned>(raster->page->height)) return false;
    luma::host::Image& page = *raster->page;
    raster->lines = std::max(raster->lines, y + 1);
    std::uint8_t* row = page.Pixel(0, static_cast<long>(y));
    if (raster->bytesPerPixel == 3) {
        for (long x = 0; x < page.width; ++x, line += 3, row += 3) {
            row[0] = line[2];
            row[1] = line[1];
            row[2] = line[0];
        }
    } else {
        for (long x = 0; x < page.width; ++x, ++line, row += 3) row[0] = row[1] = row[2] = *line;
    }
    return true;
}

bool RasterEndPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
    RasterJob* raster = Of(job);
    if (!raster || !raster->page) return false;
    const bool printed = !raster->failed && Reported(job, [&] {
        CheckWhole(*raster);
        const luma::host::Image& page = *raster->page;
        raster->session->Page(page, PlaceForJob(*options, Content::Page, page.width, page.height,
                                                raster->session->PageSize()));
        ++raster->pages;
    });
    raster->failed = !printed;
    raster->page.reset();
    return printed;
}

bool RasterEndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
    std::unique_ptr<RasterJob> raster(Of(job));
    papplJobSetData(job, nullptr);
    const bool printed = raster && !raster->failed && Reported(job, [&] {
                             // A page still open when the document ends was cut short.
                             if (raster->page) CheckWhole(*raster);
                             raster->session->Finish();
                         });
    raster.reset();  // a failed job's session ends unsent
    JobEnded(job);
    return printed;
}

bool FilterPhoto(pappl_job_t* job, pappl_device_t*, void*) {
    return WholeDocument(job, [&] {
        const JobOptions options = OptionsFor(job, 1);
        // The photo as `lumetra print` reads it: colours to sRGB, upright by its EXIF orientation.
        luma::host::Photo photo = luma::host::ReadPhoto(JobFile(job), {});
        if (options->print_color_mode == PAPPL_COLOR_MODE_MONOCHROME) MakeGrey(photo.image);
        luma::host::PrintOptions choices = OptionsOf(job, *options);
        if (!choices.landscape && !choices.portrait) {
            choices.landscape = luma::host::WantsLandscape(photo.image.width, photo.image.height);
            choices.portrait = !choices.landscape;
        }
        papplJobSetImpressions(job, 1);
        const auto session = JobSession::ToRender(job, choices);
        session->Page(photo.image, PlaceForJob(*options, Content::Photo, photo.image.width,
                                               photo.image.height, session->PageSize()));
        session->Finish();
        // PAPPL counts the pages of rasters only.
        papplJobSetImpressionsCompleted(job, 1);
        // What could be read of a damaged photo printed, as `lumetra print`
        // prints it, with the same warning.
        if (!photo.warning.empty()) {
            const std::string warning = WithoutSpoolPaths(job, photo.warning);
            papplJobSetMessage(job, "%s", warning.c_str());
            papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
            papplLogJob(job, PAPPL_LOGLEVEL_WARN, "%s", warning.c_str());
        }
    });
}

bool FilterPdf(pappl_job_t* job, pappl_device_t*, void*) {
    return WholeDocument(job, [&] {
        // Read whole before anything is spooled: a damaged document prints nothing.
        std::optional<PdfPages> pdf;
        try {
            pdf.emplace(JobFile(job));
        } catch (const PdfError& e) {
            throw luma::Error::Input(e.what());
        }
        const JobOptions options = OptionsFor(job, static_cast<unsigned>(pdf->Count()));
        luma::host::PrintOptions choices = OptionsOf(job, *options);
        const int dpi = ResolutionOf(*options);
        const int first = static_cast<int>(std::max(options->first_page, 1u)) - 1;
        const int last = std::min(static_cast<int>(options->last_page), pdf->Count()) - 1;
        if (last < first) throw luma::Error::Usage("page-ranges names no page of the document");
        // Without orientation-requested the paper turns to the first page, as to a photo.
        if (!choices.landscape && !choices.portrait) {
            const SIZEL size = pdf->Size(first, dpi);
            choices.landscape = luma::host::WantsLandscape(size.cx, size.cy);
            choices.portrait = !choices.landscape;
        }
        papplJobSetImpressions(job, last - first + 1);
        const auto session = JobSession::ToRender(job, choices);
        const SIZEL page = session->PageSize();
        const luma::host::Placement whole{RECTL{0, 0, page.cx, page.cy},
                                          RECTL{0, 0, page.cx, page.cy}};
        for (int index = first; index <= last; ++index) {
            const SIZEL size = pdf->Size(index, dpi);
            try {
                const luma::host::Image sheet = pdf->Render(
                    index, dpi, PlaceForJob(*options, Content::Page, size.cx, size.cy, page),
                    page.cx, page.cy);
                session->Page(sheet, whole);
            } catch (const PdfError& e) {
                throw luma::Error::Input(e.what());
            }
        }
        session->Finish();
        // PAPPL counts the pages of rasters only.
        papplJobSetImpressionsCompleted(job, last - first + 1);
    });
}

bool PrintJobStream(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
    return WholeDocument(job, [&] { JobSession::OfStream(job, JobFile(job))->Finish(); });
}

// Succeeds without asking the device; the printer's reasons are set as messages and port reports
// arrive.
bool PrinterStatus(pappl_printer_t*) { return true; }

}  // namespace luma::app
