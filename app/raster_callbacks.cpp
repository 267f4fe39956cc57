#include "raster_callbacks.h"

#include <fstream>
#include <memory>
#include <optional>

#include "app_system.h"
#include "device_uris.h"
#include "host/core/image_io.h"
#include "host/core/page_placement.h"
#include "host/core/photo_input.h"
#include "host/core/port_delivery.h"
#include "host/core/printer_lookup.h"
#include "job_session.h"
#include "job_settings.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "printer_status.h"

namespace luma::app {
namespace {

// A job's session and the page its lines are filling.
struct RasterJob {
    std::unique_ptr<JobSession> session;
    std::optional<luma::host::Image> page;
    unsigned bytesPerPixel = 3;
};

RasterJob* Of(pappl_job_t* job) { return static_cast<RasterJob*>(papplJobGetData(job)); }

void Refuse(pappl_job_t* job, const std::exception& e) {
    papplJobSetMessage(job, "%s", e.what());
    papplLogJob(job, PAPPL_LOGLEVEL_ERROR, "%s", e.what());
}

// The job's document. PAPPL removes it when a job is cancelled just as it
// starts, so a job can reach its filter without one.
std::string JobFile(pappl_job_t* job) {
    const char* file = papplJobGetFilename(job);
    if (!file) throw JobRefused("the job has no document any more: it was cancelled");
    return file;
}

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
    try {
        auto raster = std::make_unique<RasterJob>();
        const auto choices =
            ChoicesFromIpp(job, *options, PapersOfModel(ModelOf(papplJobGetPrinter(job))));
        raster->session = std::make_unique<JobSession>(job, choices);
        papplJobSetData(job, raster.release());
        return true;
    } catch (const std::exception& e) {
        Refuse(job, e);
        return false;
    }
}

bool RasterStartPage(pappl_job_t* job, pappl_pr_options_t* options, pappl_device_t*, unsigned) {
    RasterJob* raster = Of(job);
    if (!raster) return false;
    const auto& h = options->header;
    const bool rgb = h.cupsBitsPerPixel == 24 && h.cupsBitsPerColor == 8;
    const bool grey = h.cupsBitsPerPixel == 8 && h.cupsBitsPerColor == 8;
    if (!rgb && !grey) {
        papplJobSetMessage(job, "raster of %u bits per pixel is not sRGB or grey with 8 bits",
                           h.cupsBitsPerPixel);
        return false;
    }
    if (h.cupsWidth == 0 || h.cupsHeight == 0 ||
        static_cast<std::size_t>(h.cupsWidth) * h.cupsHeight > luma::host::kMaxImagePixels) {
        papplJobSetMessage(job, "a page of %ux%u dots is too large", h.cupsWidth, h.cupsHeight);
        return false;
    }
    try {
        raster->page =
            luma::host::MakeImage(static_cast<long>(h.cupsWidth), static_cast<long>(h.cupsHeight));
    } catch (const std::exception& e) {
        Refuse(job, e);
        return false;
    }
    raster->bytesPerPixel = rgb ? 3 : 1;
    return true;
}

bool RasterWriteLine(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned y,
                     const unsigned char* line) {
    RasterJob* raster = Of(job);
    if (!raster || !raster->page || y >= static_cast<unsigned>(raster->page->height)) return false;
    luma::host::Image& page = *raster->page;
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

bool RasterEndPage(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*, unsigned) {
    RasterJob* raster = Of(job);
    if (!raster || !raster->page) return false;
    const bool printed = raster->session->PrintPage(*raster->page);
    raster->page.reset();
    return printed;
}

bool RasterEndJob(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
    std::unique_ptr<RasterJob> raster(Of(job));
    papplJobSetData(job, nullptr);
    if (!raster) return false;
    try {
        return raster->session->Finish();
    } catch (const std::exception& e) {
        Refuse(job, e);
        return false;
    }
}

bool FilterPhoto(pappl_job_t* job, pappl_device_t*, void*) {
    pappl_pr_options_t* options = papplJobCreatePrintOptions(job, 1, true);
    if (!options) return false;
    bool printed = false;
    try {
        // The photo as `lumetra print` reads it: colours to sRGB, upright by its EXIF orientation.
        luma::host::Photo photo = luma::host::ReadPhoto(JobFile(job), {});
        if (options->print_color_mode == PAPPL_COLOR_MODE_MONOCHROME) MakeGrey(photo.image);
        JobChoices choices =
            ChoicesFromIpp(job, *options, PapersOfModel(ModelOf(papplJobGetPrinter(job))));
        if (!choices.print.landscape && !choices.print.portrait) {
            choices.print.landscape =
                luma::host::WantsLandscape(photo.image.width, photo.image.height);
            choices.print.portrait = !choices.print.landscape;
        }
        papplJobSetImpressions(job, 1);
        JobSession session(job, choices);
        printed = session.PrintPage(photo.image) && session.Finish();
    } catch (const std::exception& e) {
        Refuse(job, e);
    }
    papplJobDeletePrintOptions(options);
    return printed;
}

bool PrintJobStream(pappl_job_t* job, pappl_pr_options_t*, pappl_device_t*) {
    // The largest job stream taken as it is: a few pages of the largest paper.
    constexpr std::streamoff kMaxBytes = std::streamoff{1} << 30;
    try {
        std::ifstream in(JobFile(job), std::ios::binary | std::ios::ate);
        if (!in) throw JobRefused("the job's file cannot be read");
        const std::streamoff size = in.tellg();
        if (size <= 0 || size > kMaxBytes)
            throw JobRefused("a job stream must hold 1 byte to 1 GiB");
        std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(data.data()), size))
            throw JobRefused("the job's file cannot be read");

        pappl_printer_t* printer = papplJobGetPrinter(job);
        const std::u16string model = ModelOf(printer);
        std::string why;
        auto name = SpoolerPrinterFor(papplPrinterGetDeviceURI(printer), model,
                                      papplPrinterGetName(printer), why);
        if (!name) throw JobRefused(why);
        auto record = luma::spooler::Spooler::Instance().FindPrinter(*name);
        if (!record) throw JobRefused("the spooler has no printer for this device");
        auto turn = TakeJobTurn();
        luma::host::OpenedPrinter opened(*name);
        std::u16string document =
            luma::ToUtf16(papplJobGetName(job) ? papplJobGetName(job) : "job stream");
        DOC_INFO_1W docInfo{document.data(), nullptr, nullptr};
        const DWORD jobId =
            StartDocPrinterW(opened.Handle(), 1, reinterpret_cast<LPBYTE>(&docInfo));
        if (!jobId) throw JobRefused("the spooler would not start the job");
        EndDocPrinter(opened.Handle());
        luma::host::DeliveryOutcome outcome;
        {
            StatusScope scope(job, printer);
            luma::host::DeliveryTarget target{luma::host::MonitorForDriver(model), record->portName,
                                              *name, jobId, document};
            outcome = luma::host::DeliverJob(
                target, data, [&](const luma::host::DeliveryProgress& progress) {
                    if (papplJobIsCanceled(job))
                        SetJobW(opened.Handle(), jobId, 0, nullptr, JOB_CONTROL_CANCEL);
                    else if (progress.delivered > 0)
                        StatusScope::PrinterMoving();
                });
        }
        FlushWireTrace();
        luma::spooler::Spooler::Instance().ForgetJob(jobId);
        papplJobSetMessage(job, "%s", outcome.completed ? "Printed." : outcome.failure.c_str());
        return outcome.completed;
    } catch (const std::exception& e) {
        Refuse(job, e);
        return false;
    }
}

bool PrinterStatus(pappl_printer_t*) { return true; }

}  // namespace luma::app
