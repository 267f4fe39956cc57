// lumetra decode: reads a job stream of either command set back, checks its
// structure, lists what it says and lays each page out as the printer would.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "host/core/image_io.h"
#include "host/core/mapped_file.h"
#include "host/core/printable_sheet.h"
#include "host/verbs/verbs.h"
#include "render/inspect/job_inspect.h"

namespace luma::host {
namespace {

// Decode returns this value itself, because ExitCodeFor maps a thrown luma::Error to
// kExitCancelled or kExitFailed and to nothing else.
constexpr int kExitMalformed = 2;

// An empty out means that no sheets are built and no PNG is written; the stream is still checked
// and listed.
struct DecodeVerbOptions {
    std::filesystem::path job;
    std::filesystem::path out;
    bool json = false;
};

// Names the PNG after the job without its last extension, with pages counted from 1: page 2 of
// label.prn becomes label-page-2.png in the output folder.
std::filesystem::path SheetFile(const DecodeVerbOptions& options, std::size_t page) {
    return options.out / (options.job.stem().string() + "-page-" + std::to_string(page) + ".png");
}

// Prints the job for a person to read. The command set form decides which details appear, and an
// empty sheets list means no files were written, so the arrow and path are left out.
void PrintListing(const DecodeVerbOptions& options, const luma::render::inspect::Job& job,
                  const std::vector<std::filesystem::path>& sheets) {
    const bool scsi = job.form == luma::render::inspect::CommandSetForm::Scsi;
    std::printf("%s: %s command set, %zu page%s\n", options.job.string().c_str(),
                scsi ? "SCSI" : "block", job.pages.size(), job.pages.size() == 1 ? "" : "s");
    for (std::size_t i = 0; i < job.pages.size(); ++i) {
        const auto& page = job.pages[i];
        // Pages count from 1 here, which matches the numbers in the PNG names.
        std::printf("page %zu at byte %zu\n", i + 1, page.offset);
        if (scsi) std::printf("  modelName \"%s\"\n", page.modelName.c_str());
        for (const auto& field : page.setup)
            std::printf("  %s %ld\n", field.name.c_str(), field.value);
        if (!scsi)
            std::printf("  lookup tables: %s\n",
                        page.lookupTablesIdentity ? "identity" : "not the identity");
        for (std::size_t b = 0; b < page.bands.size(); ++b) {
            const auto& band = page.bands[b];
            // A SCSI plane is shown as a window with two corners, so x 100 and width 50 print as
            // 100 and 150. The block form prints the origin and the size as they are, with its
            // data and padding bytes.
            if (scsi)
                std::printf("  plane %d at byte %zu: window (%ld, %ld) - (%ld, %ld)%s\n",
                            band.plane, band.offset, band.x, band.y, band.x + band.width,
                            band.y + band.height, band.monochrome ? " grey" : "");
            else
                std::printf(
                    "  band at byte %zu: %s at (%ld, %ld), %ld x %ld, %zu bytes + %zu padding\n",
                    band.offset, band.monochrome ? "grey" : "colour", band.x, band.y, band.width,
                    band.height, band.dataBytes, band.paddingBytes);
        }
        if (page.sheet)
            std::printf("  sheet %ld x %ld dots (head x feed)%s%s\n", page.sheet->width,
                        page.sheet->height, sheets.empty() ? "" : " -> ",
                        sheets.empty() ? "" : sheets[i].string().c_str());
    }
}

// Gives the same job as PrintListing, built as one document and printed at the end with an indent
// of two.
void PrintJson(const luma::render::inspect::Job& job,
               const std::vector<std::filesystem::path>& sheets) {
    nlohmann::json doc;
    doc["commandSet"] = job.form == luma::render::inspect::CommandSetForm::Scsi ? "scsi" : "block";
    // Set to an array up front so that a job with no pages gives an empty list and not null. The
    // bands of each page are treated the same way.
    doc["pages"] = nlohmann::json::array();
    for (std::size_t i = 0; i < job.pages.size(); ++i) {
        const auto& page = job.pages[i];
        nlohmann::json p;
        p["offset"] = page.offset;
        // A page carries just one of these two keys, depending on the command set, so a reader of
        // the JSON should look at commandSet first.
        if (job.form == luma::render::inspect::CommandSetForm::Scsi)
            p["modelName"] = page.modelName;
        else
            p["lookupTablesIdentity"] = page.lookupTablesIdentity;
        // The setup object comes into being with its first field, so a page without fields has no
        // such key. If a name repeats, the last value stays, whereas the text listing prints each
        // occurrence.
        for (const auto& field : page.setup) p["setup"][field.name] = field.value;
        p["bands"] = nlohmann::json::array();
        for (const auto& band : page.bands)
            p["bands"].push_back({{"offset", band.offset},
                                  {"plane", band.plane},
                                  {"monochrome", band.monochrome},
                                  {"x", band.x},
                                  {"y", band.y},
                                  {"width", band.width},
                                  {"height", band.height},
                                  {"dataBytes", band.dataBytes},
                                  {"paddingBytes", band.paddingBytes}});
        if (page.sheet) {
            p["sheet"] = {{"width", page.sheet->width}, {"height", page.sheet->height}};
            if (!sheets.empty()) p["sheet"]["file"] = sheets[i].string();
        }
        doc["pages"].push_back(std::move(p));
    }
    std::cout << doc.dump(2) << "\n";
}

// Maps the file, lets DecodeJobStream walk it with the options built here, then prints the result.
// The page callback is set only when an output folder is given.
int Decode(const DecodeVerbOptions& options) {
    const MappedFile stream(options.job);
    luma::render::inspect::DecodeOptions decode;
    decode.buildSheets = !options.out.empty();
    // The largest printable sheet goes to the decoder as a bound, with or without --out.
    const PrintableSheet largest = LargestPrintableSheet();
    decode.printable = luma::render::inspect::SheetBound{largest.headDots, largest.feedDots};
    std::vector<std::filesystem::path> sheets;
    // How far the mapped file has been given back. The callback keeps it by reference, so each
    // page carries on from where the last release stopped.
    std::uint64_t released = 0;
    if (decode.buildSheets) {
        std::error_code ec;
        // A folder that already exists is not an error: ec is set only when the path cannot be
        // made or used.
        std::filesystem::create_directories(options.out, ec);
        if (ec)
            throw Error::System("cannot make the folder " + options.out.string() + ": " +
                                ec.message());
        // Each sheet is written as its page is decoded (beside its name, every
        // write checked, renamed when whole), and then let go.
        decode.onPage = [&](std::size_t index, const luma::render::inspect::Page& page) {
            // The page is read: its bytes leave memory.
            released = stream.Release(released, page.end);
            // Comes after the release, so a page that yields no sheet still gives its bytes back.
            if (!page.sheet) return;
            // The decoder counts pages from 0 and the file names from 1. The path is kept for the
            // listing printed after decoding.
            sheets.push_back(SheetFile(options, index + 1));
            WritePng(sheets.back(), page.sheet->width, page.sheet->height, page.sheet->rgb.data());
        };
    }
    // The callback runs with references to locals of this function, so sheets, released and the
    // mapping must all stay alive until the call returns.
    const auto result = luma::render::inspect::DecodeJobStream(stream.Bytes(), decode);
    // A malformed stream is decode's verdict, with an exit code of its own.
    if (!result.job) {
        // The message goes to standard error, so with --json a malformed job leaves standard
        // output empty instead of holding half a document.
        ShowFailure(Error::Input(options.job.string() + ": malformed job stream at byte " +
                                 std::to_string(result.error->offset) + ": " +
                                 result.error->message));
        return kExitMalformed;
    }
    if (options.json)
        PrintJson(*result.job, sheets);
    else
        PrintListing(options, *result.job, sheets);
    return 0;
}

}  // namespace

// The context is left unnamed because decoding needs only the file and its options, with no
// printer or saved state.
void AddDecodeCommand(CLI::App& app, HostContext&, int& exitCode) {
    auto options = std::make_shared<DecodeVerbOptions>();
    CLI::App* cmd =
        app.add_subcommand("decode", "check a job stream, list it and lay its pages out as sheets");
    cmd->add_option("job", options->job, "the job stream file")->required();
    cmd->add_option("--out", options->out,
                    "folder for one PNG per page, as the printer lays it on the sheet");
    cmd->add_flag("--json", options->json, "the listing as JSON");
    cmd->callback([options, &exitCode] { exitCode = Decode(*options); });
}

}  // namespace luma::host
