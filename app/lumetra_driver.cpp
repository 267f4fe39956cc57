/*
 * Describes the two printer models to PAPPL. Drivers lists them, AutoAddCallback picks one for a
 * device that was found, and DriverCallback has Fill complete the driver data for the one chosen.
 * Fill asks lumaui for the default record, papers and resolutions, so the capabilities follow the
 * installed driver, and adds fixed values for what the printer cannot vary. It also registers the
 * raster, file and status callbacks through which jobs later arrive.
 */
#include "lumetra_driver.h"

#include <cstring>
#include <list>
#include <mutex>
#include <string>

#include "host/core/lumaui_client.h"
#include "host/core/printer_lookup.h"
#include "host/core/printer_setup.h"
#include "job_session.h"
#include "platform/services/text.h"
#include "raster_callbacks.h"
#include "vendor_options.h"

namespace luma::app {
namespace {

// Media and vendor names must outlive every printer: kept for the process.
std::list<std::string>& Names() {
    // A list, because its elements stay where they are as it grows; in a vector, short strings
    // would move and the pointers given out would dangle.
    static std::list<std::string> names;
    return names;
}

// Nothing is ever removed, and equal texts are stored again on each call. Names() has no lock of
// its own, so add to it only through here.
const char* Keep(const std::string& text) {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return Names().emplace_back(text).c_str();
}

// strncpy writes no terminator when the text fills the buffer, hence the last line: "photo" into 4
// bytes gives "pho". `size` must be at least 1.
void Copy(char* to, std::size_t size, const std::string& from) {
    std::strncpy(to, from.c_str(), size - 1);
    to[size - 1] = '\0';
}

}  // namespace

void FillMediaCol(pappl_media_col_t& col, const PaperMedia& paper) {
    // Clearing first also sets the four margins to 0, which makes the size borderless.
    col = pappl_media_col_t{};
    // PWG sizes are in hundredths of a millimetre: a paper 93 mm wide has 930 tenths and becomes
    // 9300.
    col.size_width = paper.widthTenthsMm * 10;
    col.size_length = paper.lengthTenthsMm * 10;
    Copy(col.size_name, sizeof col.size_name, paper.pwgName);
    Copy(col.source, sizeof col.source, "main");
    Copy(col.type, sizeof col.type, "photographic");
}

namespace {

// Returns false when lumaui gives no default record, no papers or no resolution. `data` may be
// partly filled by then, but *attrs is not touched.
bool Fill(const std::u16string& model, pappl_pr_driver_data_t* data, ipp_t** attrs) {
    // The same choice as in PapersOfModel: a model that is not the SCSI one is asked through the
    // LPT printer. Keep the two alike, or papers and defaults would come from different drivers.
    const std::u16string printer = EqualsIgnoreCase(model, luma::host::kScsiDriverName)
                                       ? luma::host::kScsiPrinterName
                                       : luma::host::kLptPrinterName;
    luma::host::LumauiClient lumaui;
    luma::host::OpenedPrinter opened(printer);
    auto defaults = lumaui.FormRecord(opened.Handle(), nullptr);
    const auto& papers = PapersOfModel(model);
    if (!defaults || papers.empty()) return false;

    Copy(data->make_and_model, sizeof data->make_and_model, luma::ToUtf8(model));
    // A document in this format is not turned into raster lines: PAPPL hands its file to
    // printfile_cb.
    data->format = kJobStreamFormat;
    data->ppm = 1;
    data->ppm_color = 1;
    data->kind = PAPPL_KIND_PHOTO | PAPPL_KIND_POSTCARD;
    data->has_supplies = false;
    // Only what PAPPL shows as the default; ChoicesFromIpp ignores it unless the job itself asks
    // for an orientation.
    data->orient_default = IPP_ORIENT_PORTRAIT;
    data->color_supported =
        PAPPL_COLOR_MODE_AUTO | PAPPL_COLOR_MODE_COLOR | PAPPL_COLOR_MODE_MONOCHROME;
    data->color_default = PAPPL_COLOR_MODE_COLOR;
    data->content_default = PAPPL_CONTENT_PHOTO;
    data->quality_default = IPP_QUALITY_NORMAL;
    data->scaling_default = PAPPL_SCALING_AUTO;
    data->raster_types = PAPPL_PWG_RASTER_TYPE_SRGB_8 | PAPPL_PWG_RASTER_TYPE_SGRAY_8;
    data->force_raster_type = PAPPL_PWG_RASTER_TYPE_NONE;
    data->duplex = PAPPL_DUPLEX_NONE;
    data->sides_supported = PAPPL_SIDES_ONE_SIDED;
    data->sides_default = PAPPL_SIDES_ONE_SIDED;
    data->finishings = PAPPL_FINISHINGS_NONE;
    data->identify_supported = PAPPL_IDENTIFY_ACTIONS_NONE;
    data->identify_default = PAPPL_IDENTIFY_ACTIONS_NONE;

    // Resolutions: the driver's DC_ENUMRESOLUTIONS pairs.
    std::vector<std::uint8_t> resolutions;
    const DWORD count =
        lumaui.Capability(opened.Handle(), DC_ENUMRESOLUTIONS, nullptr, &resolutions);
    data->num_resolution = 0;
    // GDI_ERROR is the largest DWORD, so without that test a failed query would look like a huge
    // count and the loop would read past the buffer.
    for (DWORD i = 0; count != GDI_ERROR && i < count && i < PAPPL_MAX_RESOLUTION; ++i) {
        std::int32_t xy[2];
        // Each pair is two 32-bit numbers, x then y, so pair 1 starts at byte 8. Copied out
        // because the byte buffer promises no alignment for integers.
        std::memcpy(xy, resolutions.data() + 8 * i, sizeof xy);
        data->x_resolution[data->num_resolution] = xy[0];
        data->y_resolution[data->num_resolution] = xy[1];
        ++data->num_resolution;
    }
    // A raster driver cannot work without a resolution; the first one listed becomes the default.
    if (data->num_resolution == 0) return false;
    data->x_default = data->x_resolution[0];
    data->y_default = data->y_resolution[0];

    // The pages cover the whole paper: every paper is borderless as it is,
    // and is also offered with a white margin for documents. CUPS names a
    // borderless size "93x133mm.Borderless" but takes the queue's default
    // from the default's size alone ("93x133mm"): without the margined twin
    // the default would match none of the queue's choices.
    data->borderless = true;
    data->left_right = kDocumentMargin;
    data->bottom_top = kDocumentMargin;
    data->num_media = 0;
    // The first paper stands in when the default record's paper code matches none in the list.
    const PaperMedia* defaultPaper = &papers.front();
    for (const auto& paper : papers) {
        // Papers beyond PAPPL's limit are dropped, and as the loop ends here they cannot become
        // the default either.
        if (data->num_media >= PAPPL_MAX_MEDIA) break;
        data->media[data->num_media++] = Keep(paper.pwgName);
        if (paper.code == defaults->dmPrivate.paperCode) defaultPaper = &paper;
    }
    FillMediaCol(data->media_default, *defaultPaper);
    // There is one source, so one ready entry. The source and type names below must stay the same
    // as those FillMediaCol writes, or the default media would name a source or type that is not
    // offered.
    FillMediaCol(data->media_ready[0], *defaultPaper);
    data->num_source = 1;
    data->source[0] = "main";
    data->num_type = 1;
    data->type[0] = "photographic";

    // One list feeds both the names PAPPL accepts in a job and the attributes added below, which
    // keeps the two in step.
    const auto vendor = VendorOptionsFor(*defaults);
    data->num_vendor = 0;
    for (const auto& option : vendor)
        if (data->num_vendor < PAPPL_MAX_VENDOR)
            data->vendor[data->num_vendor++] = Keep(option.name);

    // PAPPL calls these in order: start job, then for each page start, its lines and end, then end
    // job.
    data->rstartjob_cb = &RasterStartJob;
    data->rstartpage_cb = &RasterStartPage;
    data->rwriteline_cb = &RasterWriteLine;
    data->rendpage_cb = &RasterEndPage;
    data->rendjob_cb = &RasterEndJob;
    data->printfile_cb = &PrintJobStream;
    data->status_cb = &PrinterStatus;

    *attrs = ippNew();
    AddVendorAttributes(*attrs, vendor);
    // What IPP Everywhere clients look for and PAPPL leaves to the driver:
    // the printer keeps its own colour (only "auto"), prints one side, and
    // takes no Get-Printer-Attributes preferences.
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-supported",
                 nullptr, "auto");
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "print-rendering-intent-default",
                 nullptr, "auto");
    ippAddString(*attrs, IPP_TAG_PRINTER, IPP_TAG_KEYWORD, "pwg-raster-document-sheet-back",
                 nullptr, "normal");
    ippAddBoolean(*attrs, IPP_TAG_PRINTER, "preferred-attributes-supported", 0);
    // copies-supported stays PAPPL's own (1-999, which it always lists); the
    // driver's print-time check refuses more copies than the model's
    // DC_COPIES with its own message.
    return true;
}

}  // namespace

// PAPPL keeps using the array after this returns, so it is static. `count` is written by hand and
// must follow the number of entries.
pappl_pr_driver_t* Drivers(int* count) {
    static pappl_pr_driver_t drivers[] = {
        {kScsiDriver, "VELDRAN LUMETRA-DX(SCSI)", kScsiDeviceId, nullptr},
        {kLptDriver, "VELDRAN LUMETRA-DX(LPT/USB)", "MFG:VELDRAN;MDL:LUMETRA;", nullptr},
    };
    *count = 2;
    return drivers;
}

bool DriverCallback(pappl_system_t* system, const char* driverName, const char*, const char*,
                    pappl_pr_driver_data_t* data, ipp_t** attrs, void*) {
    // A null name becomes an empty one, which matches neither driver and is refused with a log
    // line.
    const std::string name = driverName ? driverName : "";
    if (name != kScsiDriver && name != kLptDriver) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "no driver named \"%s\"", name.c_str());
        return false;
    }
    // PAPPL is C code and an exception must not pass through it, so a failure of lumaui becomes a
    // log line and false.
    try {
        if (Fill(name == kScsiDriver ? luma::host::kScsiDriverName : luma::host::kLptDriverName,
                 data, attrs))
            return true;
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "lumaui gave no capabilities for %s", name.c_str());
    } catch (const std::exception& e) {
        papplLog(system, PAPPL_LOGLEVEL_ERROR, "driver %s: %s", name.c_str(), e.what());
    }
    return false;
}

const char* AutoAddCallback(const char*, const char* deviceUri, const char* deviceId, void*) {
    const std::string uri = deviceUri ? deviceUri : "";
    if (uri.rfind("lumetra-sim://scsi", 0) == 0 || uri.rfind("lumetra-scsi://", 0) == 0)
        return kScsiDriver;
    if (uri.rfind("lumetra-", 0) == 0) return kLptDriver;
    // For devices found under another URI scheme the device ID decides; it may be null. A device
    // that matches nothing gets nullptr and is not added.
    if (deviceId && std::strstr(deviceId, "LUMETRA")) return kLptDriver;
    return nullptr;
}

}  // namespace luma::app
