// Reading a job stream back: the structure check, a listing of every page's
// setup and bands, and each page laid out as the printer lays it on the
// sheet (head across, feed along, turned as the stream says). Used by the
// host's decode verb, the tests and the fuzzer; it trusts nothing it reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace luma::render::inspect {

enum class CommandSetForm { Scsi, Block };

struct Field {
    std::string name;
    long value;
};

// One band of a page as the stream gives it.
struct BandEntry {
    std::size_t offset = 0;  // of its command
    int plane = 0;           // SCSI: 1 red, 2 green, 3 blue (1 also for grey); block: 0
    bool monochrome = false;
    // SCSI: the window x0, y0 (inclusive) to x1, y1 (exclusive) on the sheet.
    // Block: X, Y of the band on the page and its w × h.
    long x = 0, y = 0, width = 0, height = 0;
    std::size_t dataBytes = 0;
    std::size_t paddingBytes = 0;
};

// The printed sheet: head dots across, feed dots along, 8-bit red, green,
// blue per dot. Dots no band reached stay white.
struct Sheet {
    long width = 0;
    long height = 0;
    std::vector<std::uint8_t> rgb;
};

struct Page {
    std::size_t offset = 0;
    std::size_t end = 0;  // the byte after the page's last

    std::string modelName;              // SCSI: the page setup's model field
    std::vector<Field> setup;           // the page-setup record or the parameter pages, by name
    bool lookupTablesIdentity = false;  // block form: the G block's tables are 0..255 three times
    std::vector<BandEntry> bands;
    std::optional<Sheet> sheet;
};

struct Job {
    CommandSetForm form = CommandSetForm::Scsi;
    std::vector<Page> pages;
};

// The largest sheet a printer can print, in dots across the head and along
// the feed; the host takes it from the paper tables.
struct SheetBound {
    long headDots = 0;
    long feedDots = 0;
};

struct DecodeOptions {
    bool buildSheets = true;
    // A page whose sheet is larger than this is refused where its size is
    // read, laid out or not: no printer of the tables could print it. Without
    // a bound only maxSheetDots applies.
    std::optional<SheetBound> printable;
    // Sheets beyond this many dots are refused instead of allocated: the sizes
    // come from the stream.
    std::size_t maxSheetDots = 1892u * 2788u;
    // Called as each page is complete, with its sheet laid out; when set, the
    // page's sheet pixels are let go afterwards (width and height stay), so a
    // job of many pages holds one sheet at a time.
    std::function<void(std::size_t index, const Page& page)> onPage;
};

struct DecodeError {
    std::size_t offset;
    std::string message;
};

struct DecodeResult {
    std::optional<Job> job;            // set when the whole stream is well formed
    std::optional<DecodeError> error;  // set otherwise
};

DecodeResult DecodeJobStream(std::span<const std::uint8_t> stream,
                             const DecodeOptions& options = {});

}  // namespace luma::render::inspect
