/*
 * Accepts only uncompressed 24-bit bitmaps, describes their row layout, and maps their pixels in
 * place through three channel tables.
 */
#include "color/bitmap24.h"

#include "color/pixel_map.h"

namespace luma::color {

std::optional<Bitmap24> DescribeBitmap24(const BITMAPINFOHEADER* header, void* pixels) {
    if (header == nullptr) {
        return std::nullopt;
    }
    if (header->biBitCount != 24 || header->biCompression != BI_RGB) {
        return std::nullopt;
    }
    // Negative heights, which mark top-down bitmaps, are refused too, so the size_t casts below
    // cannot wrap.
    if (header->biWidth <= 0 || header->biHeight <= 0) {
        return std::nullopt;
    }
    BYTE* first = static_cast<BYTE*>(pixels);
    if (first == nullptr) {
        // With no separate pixel pointer, the rows are taken to start biSize bytes after the
        // header's start.
        first = reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(header)) + header->biSize;
    }
    // LONG widths keep width·3 + 3 far inside size_t.
    const auto width = static_cast<std::size_t>(header->biWidth);
    return Bitmap24{first, RowStride24(width), width, static_cast<std::size_t>(header->biHeight)};
}

void MapBitmap24(const Bitmap24& bitmap, const BYTE* blue, const BYTE* green, const BYTE* red) {
    // Rows go in memory order, which for a positive height means the image's bottom row first.
    MapPixelRows(bitmap.firstRow, static_cast<std::ptrdiff_t>(bitmap.stride), bitmap.width,
                 bitmap.height, blue, green, red);
}

}  // namespace luma::color
