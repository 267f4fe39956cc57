#include "sim/png_file.h"

#include <png.h>

#include <cstdio>
#include <memory>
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

// The part libpng may leave by longjmp, apart from every object with a
// constructor: the row buffer is the caller's, so nothing of this frame
// needs to survive the jump.
[[gnu::noinline]] bool WritePng(png_structp png, png_infop info, std::FILE* file,
                                const Sheet& sheet, std::vector<std::uint8_t>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    // Stored, unfiltered: the sheet of a photo costs about as much to deflate
    // at level 1, whatever the strategy and filter, as the photo costs to
    // decode, and a printer's throughput would be its encoder's; stored, a
    // sheet is written at the speed of copying it, twice as large (the figures
    // are in bench/README.md). Lossless either way.
    png_set_compression_level(png, 0);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // Large data chunks go to the file in few writes.
    png_set_compression_buffer_size(png, 1 << 20);
    png_set_IHDR(png, info, sheet.HeadDots(), sheet.FeedDots(), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < sheet.FeedDots(); ++y) {
        sheet.ReadRgbRow(y, row);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WriteSheetPng(const std::filesystem::path& path, const Sheet& sheet) {
    if (sheet.Empty()) return false;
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
    std::vector<std::uint8_t> row(static_cast<std::size_t>(sheet.HeadDots()) * 3);
    const bool written = WritePng(png, info, file.get(), sheet, row);
    png_destroy_write_struct(&png, &info);
    // A full disk often shows only when the buffered rest is written out.
    std::FILE* f = file.release();
    const bool flushed = std::fflush(f) == 0 && !std::ferror(f);
    return std::fclose(f) == 0 && flushed && written;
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
