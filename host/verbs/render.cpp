// lumetra render: the host as graphics engine and application. Every photo
// becomes one page of a job on a printer of the chosen model that exists
// only for this command; the file holds exactly the bytes the plug-in wrote.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>

#include "host/core/devmode_defaults.h"
#include "host/core/engine_driver.h"
#include "host/core/image_io.h"
#include "host/core/lumaui_client.h"
#include "host/core/output_thread.h"
#include "host/core/photo_input.h"
#include "host/core/print_options.h"
#include "host/core/record_file.h"
#include "host/verbs/verbs.h"
#include "platform/devmode.h"
#include "platform/services/spooler_service.h"
#include "platform/services/text.h"
#include "platform/spooler.h"
#include "settings/paper_names.h"

namespace luma::host {
namespace {

struct RenderOptions {
    std::vector<std::filesystem::path> images;
    std::string model = "usb";
    std::string paper;
    bool landscape = false;
    bool portrait = false;
    std::string scaling = "fill";
    bool noColorManagement = false;
    int copies = 0;
    std::filesystem::path devmode;
    std::filesystem::path out;
};

// The job's settings record as an application hands it over: a record file
// or the printer's defaults, with the paper, orientation and copies written
// into it. The buffer is as long as the record says it is.
std::vector<std::uint8_t> FormJobRecord(const RenderOptions& options, int model,
                                        const std::u16string& printer) {
    std::vector<std::uint8_t> bytes;
    if (!options.devmode.empty()) {
        // Read as print reads a record file: the same bounds and padding.
        const RecordFile file(options.devmode);
        const auto* p = reinterpret_cast<const std::uint8_t*>(file.Record());
        bytes.assign(p, p + file.Bytes());
    } else {
        const luma::settings::DriverDevMode defaults = BuildDefaultRecord(model, printer);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&defaults);
        bytes.assign(p, p + sizeof defaults);
    }
    DEVMODEW header;
    std::memcpy(&header, bytes.data(), sizeof header);
    bytes.resize(std::max<std::size_t>({bytes.size(), luma::settings::kRecordSize,
                                        std::size_t{header.dmSize} + header.dmDriverExtra}),
                 0);
    if (!options.paper.empty()) {
        // The option's value was checked against the same names.
        header.dmPaperSize = luma::settings::PaperCodeOf(options.paper);
        header.dmFields |= DM_PAPERSIZE;
    }
    if (options.landscape || options.portrait) {
        header.dmOrientation = options.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        header.dmFields |= DM_ORIENTATION;
    }
    if (options.copies) {
        header.dmCopies = static_cast<SHORT>(options.copies);
        header.dmFields |= DM_COPIES;
    }
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

const char* PaperName(SHORT code) {
    const char* name = luma::settings::PaperNameOf(code);
    return name ? name : "the record's paper";
}

int Render(const HostContext& context, const RenderOptions& given) {
    const int model = given.model == "scsi" ? 1 : 2;
    const std::u16string printerName = u"lumetra render";
    const PhotoChoices choices{!given.noColorManagement};
    const Scaling scaling = *ScalingNamed(given.scaling);
    // Unless the page's orientation was asked for, the job takes its first photo's.
    RenderOptions options = given;
    const bool autoOrientation = !options.landscape && !options.portrait && options.devmode.empty();
    // The first photo decodes while the job is prepared.
    PhotoReading first(options.images.front(), choices);
    if (autoOrientation) {
        options.landscape = WantsLandscape(first.UprightWidth(), first.UprightHeight());
        options.portrait = !options.landscape;
    }
    const std::vector<std::uint8_t> record = FormJobRecord(options, model, printerName);
    DEVMODEW header;
    std::memcpy(&header, record.data(), sizeof header);
    const bool pageLandscape = header.dmOrientation == DMORIENT_LANDSCAPE;

    // The printer exists only in this process: the state folder's printers
    // neither take part nor change.
    auto& spooler = luma::spooler::Spooler::Instance();
    spooler.Reset();
    luma::spooler::PrinterRecord printer{
        printerName, ModelDriverName(model), model == 1 ? u"SCSI" : u"USB001", u"", {}};
    spooler.AddPrinter(printer);
    HANDLE handle = nullptr;
    if (!OpenPrinterW(printer.name.data(), &handle, nullptr))
        throw Error::System("cannot open the render printer");
    std::shared_ptr<void> closer(handle, [](HANDLE h) { ClosePrinter(h); });
    // The driver's print-time check, as print makes it: a record the driver
    // would not print is not rendered either. A record file is named.
    RequirePrintable(LumauiClient(), handle, reinterpret_cast<const DEVMODEW*>(record.data()),
                     options.devmode.empty() ? std::string() : options.devmode.string() + ": ");

    // Beside the name and renamed over it, or straight into a FIFO, a device
    // or standard output; gathered in blocks, since the plug-in writes a line
    // at a time, and written by a thread beside the rendering.
    auto file = std::make_shared<OutputThread>(options.out);
    spooler.SetNextJobSink([file](const std::uint8_t* data, std::size_t size) -> std::size_t {
        return file->Write(data, size) ? size : 0;
    });
    auto fail = [&](const std::string& why) {
        const std::string error = file->Error();
        file->Abandon();
        throw Error::System(error.empty() ? why : error);
    };

    try {
        RenderPlugin plugin;
        DeviceContext dc(plugin, handle, reinterpret_cast<const DEVMODEW*>(record.data()));
        dc.scaling = scaling;
        // Three bytes a dot, in either command set.
        file->Expect(static_cast<std::uint64_t>(options.images.size()) *
                     static_cast<std::uint64_t>(dc.PageWidth()) *
                     static_cast<std::uint64_t>(dc.PageHeight()) * 3);
        std::u16string doc = luma::ToUtf16(options.images.front().filename().string());
        DOC_INFO_1W info{doc.data(), nullptr, nullptr};
        const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&info));
        if (!job) fail("the spooler refused the job");
        if (!dc.StartDoc(doc, job)) fail("the plug-in refused the document");
        int page = 0;
        for (const auto& path : options.images) {
            Photo photo = page == 0 ? first.Take() : ReadPhoto(path, choices);
            ++page;
            if (!photo.warning.empty())
                std::fprintf(stderr, "warning: %s\n", photo.warning.c_str());
            const Image& upright = photo.image;
            const bool turned =
                autoOrientation && TurnsOnto(upright.width, upright.height, pageLandscape);
            if (!context.quiet)
                std::fprintf(stderr, "page %d/%zu: %s (%ld x %ld) on a %ld x %ld dot page: %s\n",
                             page, options.images.size(), path.string().c_str(), upright.width,
                             upright.height, static_cast<long>(dc.PageWidth()),
                             static_cast<long>(dc.PageHeight()),
                             PhotoLine(path.filename().string(), photo, scaling,
                                       PaperName(header.dmPaperSize), pageLandscape, turned)
                                 .c_str());
            const Image image = turned ? TurnedForPage(upright, pageLandscape) : Image{};
            if (!dc.PrintPage(turned ? &image : &upright)) {
                dc.EndDoc(true);
                fail("writing page " + std::to_string(page) + " failed");
            }
        }
        if (!dc.EndDoc()) fail("the plug-in could not end the document");
        EndDocPrinter(handle);
    } catch (const Error&) {
        // A file that could not take the stream is the cause to name.
        const std::string error = file->Error();
        file->Abandon();
        if (!error.empty()) throw Error::System(error);
        throw;
    }
    try {
        file->Commit();
    } catch (const Error&) {
        file->Abandon();
        throw;
    }
    if (!context.quiet)
        std::fprintf(stderr, "%s: %llu bytes\n", options.out.string().c_str(),
                     static_cast<unsigned long long>(file->Bytes()));
    return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, HostContext& context, int& exitCode) {
    auto options = std::make_shared<RenderOptions>();
    CLI::App* cmd =
        app.add_subcommand("render", "render photos into a job stream file, one page each");
    cmd->add_option("images", options->images, "JPEG, PNG or PPM files")->required();
    cmd->add_option("--model", options->model, "the printer model: scsi or usb")
        ->check(CLI::IsMember({"scsi", "usb"}));
    std::vector<std::string> papers;
    for (const auto& paper : luma::settings::kPaperNames) papers.push_back(paper.name);
    cmd->add_option("--paper", options->paper, "M, L, W, X or Postcard (else the record's)")
        ->check(CLI::IsMember(papers));
    auto* landscape =
        cmd->add_flag("--landscape", options->landscape,
                      "landscape pages (default: the job takes its first photo's orientation)");
    cmd->add_flag("--portrait", options->portrait, "portrait pages")->excludes(landscape);
    cmd->add_option("--scaling", options->scaling,
                    "fill: the photo covers the page, cropped evenly (default); fit: the whole "
                    "photo, white margins")
        ->check(CLI::IsMember({"fit", "fill"}));
    cmd->add_flag("--no-color-management", options->noColorManagement,
                  "take the pixels as sRGB, whatever colour profile the photo carries");
    cmd->add_option("--copies", options->copies, "copies of each page")->check(CLI::Range(1, 240));
    cmd->add_option("--devmode", options->devmode, "settings record file to start from");
    cmd->add_option("-o,--out", options->out, "the job stream file to write")
        ->required()
        ->check(kOutputFileName);
    cmd->callback([&context, options, &exitCode] { exitCode = Render(context, *options); });
}

}  // namespace luma::host
