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

}  // namespace

bool WriteSheetPng(const std::filesystem::path& path, const Sheet& sheet) {
    if (sheet.Empty()) return false;
    FilePtr file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> rows(sheet.FeedDots());
    auto* base = const_cast<png_bytep>(sheet.Pixels().data());
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * sheet.HeadDots() * 3;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file.get());
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, sheet.HeadDots(), sheet.FeedDots(), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fflush(file.get()) == 0;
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
    std::vector<png_bytep> rows;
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
    rows.resize(height);
    for (std::size_t y = 0; y < height; ++y) rows[y] = sheet->MutablePixels().data() + y * width * 3;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return sheet;
}

}  // namespace luma::sim
