#include "sim/png_file.h"

#include <isa-l/igzip_lib.h>
#include <png.h>
#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace luma::sim {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libpng's own handlers print to the terminal; a failed write is reported by
// the caller in its own words.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void QuietWarning(png_structp, png_const_charp) {}

// libpng frames the file: signature, header, the image data in chunks of at
// most this size and the end, each with its length and CRC.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
// Rows are filtered and handed to a compressor this many at a time.
constexpr std::uint32_t kRowsAtATime = 32;
// A zlib stream's header: deflate with a 32 KiB window, no dictionary, the
// check bits that make it a multiple of 31.
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x01};

// The processors this process may run on (a CPU set or taskset may allow
// fewer than the machine has).
unsigned Processors() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
    return std::thread::hardware_concurrency();
}

unsigned PartsFor(unsigned asked) {
    return asked > 0 ? asked : std::clamp(Processors() / 2, 1u, 8u);
}

// Row `row` as PNG filter type 2 ("up"): its filter byte, then each byte
// less the byte above it (the first row less nothing).
void FilterUp(std::uint8_t* out, const std::vector<std::uint8_t>& row,
              const std::vector<std::uint8_t>& above, bool first) {
    out[0] = 2;
    if (first) {
        std::copy(row.begin(), row.end(), out + 1);
        return;
    }
    for (std::size_t i = 0; i < row.size(); ++i)
        out[1 + i] = static_cast<std::uint8_t>(row[i] - above[i]);
}

}  // namespace

struct SheetPngWriter::Strip {
    std::unique_ptr<std::uint8_t[]> level{new std::uint8_t[ISAL_DEF_LVL1_DEFAULT]};
    std::vector<std::uint8_t> rows[2];  // a row and the one above it
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> deflated;
    std::size_t used = 0;      // of `deflated`
    std::uint32_t adler = 1;   // of the filtered rows
    std::uint64_t length = 0;  // of the filtered rows
    bool ok = false;
};

SheetPngWriter::SheetPngWriter(unsigned parts) : strips_(PartsFor(parts)) {}

SheetPngWriter::~SheetPngWriter() = default;

// Rows [first, last) filtered and deflated into a stream of blocks of their
// own, ending on a byte (a sync flush) unless they end the image, so that the
// strips' streams join into one.
void SheetPngWriter::Deflate(const Sheet& sheet, std::uint32_t first, std::uint32_t last,
                             Strip& strip) {
    const std::size_t rowBytes = std::size_t{sheet.HeadDots()} * 3;
    for (auto& row : strip.rows) row.resize(rowBytes);
    strip.filtered.resize((rowBytes + 1) * kRowsAtATime);
    strip.used = 0;
    strip.adler = 1;
    strip.length = 0;
    strip.ok = false;
    const bool ends = last == sheet.FeedDots();
    isal_zstream stream;
    isal_deflate_init(&stream);
    stream.level = 1;
    stream.level_buf = strip.level.get();
    stream.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    stream.gzip_flag = IGZIP_DEFLATE;
    if (first > 0) sheet.ReadRgbRow(first - 1, strip.rows[(first - 1) % 2]);
    for (std::uint32_t y = first; y < last;) {
        const std::uint32_t rows = std::min(kRowsAtATime, last - y);
        for (std::uint32_t k = 0; k < rows; ++k, ++y) {
            sheet.ReadRgbRow(y, strip.rows[y % 2]);
            FilterUp(&strip.filtered[k * (rowBytes + 1)], strip.rows[y % 2],
                     strip.rows[(y + 1) % 2], y == 0);
        }
        const std::size_t bytes = rows * (rowBytes + 1);
        strip.adler = isal_adler32(strip.adler, strip.filtered.data(), bytes);
        strip.length += bytes;
        stream.next_in = strip.filtered.data();
        stream.avail_in = static_cast<std::uint32_t>(bytes);
        stream.end_of_stream = ends && y == last;
        stream.flush = !ends && y == last ? SYNC_FLUSH : NO_FLUSH;
        // Until the rows are taken and (at the strip's end) all is written out.
        for (;;) {
            if (strip.deflated.size() - strip.used < kChunkBytes / 4)
                strip.deflated.resize(std::max(strip.deflated.size() * 2, kChunkBytes));
            stream.next_out = strip.deflated.data() + strip.used;
            stream.avail_out = static_cast<std::uint32_t>(strip.deflated.size() - strip.used);
            if (isal_deflate(&stream) != COMP_OK) return;
            strip.used = strip.deflated.size() - stream.avail_out;
            if (stream.avail_in > 0) continue;
            if (stream.end_of_stream ? stream.internal_state.state == ZSTATE_END
                                     : stream.avail_out > 0)
                break;
        }
    }
    strip.ok = true;
}

// The part libpng may leave by longjmp (a failed write), apart from every
// object with a constructor: nothing of this frame needs to survive the jump.
[[gnu::noinline]] bool SheetPngWriter::WriteChunks(::png_struct_def* png, ::png_info_def* info,
                                                   std::FILE* file, const Sheet& sheet,
                                                   std::size_t parts) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, sheet.HeadDots(), sheet.FeedDots(), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_byte idat[5] = {'I', 'D', 'A', 'T', 0};
    // One zlib stream: its header, the strips' blocks, the check of all the
    // filtered rows.
    png_write_chunk(png, idat, kZlibHeader, sizeof kZlibHeader);
    uLong adler = adler32(0, nullptr, 0);
    for (std::size_t k = 0; k < parts; ++k) {
        const Strip& strip = strips_[k];
        for (std::size_t at = 0; at < strip.used; at += kChunkBytes)
            png_write_chunk(png, idat, strip.deflated.data() + at,
                            std::min(kChunkBytes, strip.used - at));
        adler = adler32_combine(adler, strip.adler, static_cast<z_off_t>(strip.length));
    }
    const png_byte check[4] = {static_cast<png_byte>(adler >> 24),
                               static_cast<png_byte>(adler >> 16),
                               static_cast<png_byte>(adler >> 8), static_cast<png_byte>(adler)};
    png_write_chunk(png, idat, check, sizeof check);
    // The end chunk by hand too: png_write_end wants image data that libpng
    // compressed itself.
    png_byte iend[5] = {'I', 'E', 'N', 'D', 0};
    png_write_chunk(png, iend, nullptr, 0);
    return true;
}

bool SheetPngWriter::Write(const std::filesystem::path& path, const Sheet& sheet) {
    if (sheet.Empty()) return false;
    // Strips of whole rows, the first on this thread, the others beside it
    // (started for each sheet: threads kept waiting between sheets were
    // measured to take longer to come back than new ones take to start).
    const std::uint32_t rows = sheet.FeedDots();
    const auto parts = static_cast<std::uint32_t>(std::min<std::size_t>(strips_.size(), rows));
    const auto edge = [&](std::uint32_t k) { return rows * k / parts; };
    std::vector<std::thread> helpers;
    try {
        for (std::uint32_t k = 1; k < parts; ++k)
            helpers.emplace_back([&, k] { Deflate(sheet, edge(k), edge(k + 1), strips_[k]); });
    } catch (const std::system_error&) {
        for (std::thread& t : helpers) t.join();
        return false;
    }
    Deflate(sheet, edge(0), edge(1), strips_[0]);
    for (std::thread& t : helpers) t.join();
    if (!std::all_of(strips_.begin(), strips_.begin() + parts,
                     [](const Strip& strip) { return strip.ok; }))
        return false;

    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    const bool written = WriteChunks(png, info, file.get(), sheet, parts);
    png_destroy_write_struct(&png, &info);
    // A full disk often shows only when the buffered rest is written out.
    std::FILE* f = file.release();
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    return std::fclose(f) == 0 && flushed && written;
}

bool WriteSheetPng(const std::filesystem::path& path, const Sheet& sheet) {
    return SheetPngWriter().Write(path, sheet);
}

std::optional<Sheet> ReadSheetPng(const std::filesystem::path& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    // Declared before setjmp so that a longjmp leaves nothing half-built behind.
    std::optional<Sheet> sheet;
    std::vector<std::uint8_t> row;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
        !Sheet::FitsMechanism(width, height)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    sheet.emplace(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    row.resize(static_cast<std::size_t>(width) * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        sheet->WriteRgbRow(y, row);
    }
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return sheet;
}

}  // namespace luma::sim
