// Walking the rows of an uncompressed 24-bit device-independent bitmap: three
// bytes per pixel (blue, green, red), rows padded to a multiple of 4 bytes.
// Both halves of the colour engine share it.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/bitmap.h"
#include "platform/types.h"

namespace luma::color {

struct Bitmap24 {
    BYTE* firstRow;      // lowest address of the pixel memory
    std::size_t stride;  // bytes from one row to the next, padding included
    std::size_t width;   // pixels per row
    std::size_t height;  // rows
};

// The rows a header describes, with the pixels at `pixels` or, when it is
// null, directly behind the header (header address + biSize). Nothing to walk
// (no value) for a missing header, a width or height of 0 or less, or a
// header that does not describe uncompressed 24-bit pixels: walking those as
// 24-bit rows would run past the memory that holds them.
std::optional<Bitmap24> DescribeBitmap24(const BITMAPINFOHEADER* header, void* pixels);

// Stride of a 24-bit row of `width` pixels: width·3 rounded up to 4 bytes.
constexpr std::size_t RowStride24(std::size_t width) { return (width * 3 + 3) / 4 * 4; }

// Replaces every pixel byte of the bitmap through the table of its channel;
// the padding at the end of each row is left alone.
void MapBitmap24(const Bitmap24& bitmap, const BYTE* blue, const BYTE* green, const BYTE* red);

}  // namespace luma::color
