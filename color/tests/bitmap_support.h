// 24-bit test bitmaps: a header and its rows, with recognisable padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "color/bitmap24.h"
#include "platform/bitmap.h"

namespace luma::color::testing {

inline BITMAPINFOHEADER Header24(LONG width, LONG height) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage =
        static_cast<DWORD>(RowStride24(width > 0 ? static_cast<std::size_t>(width) : 0) *
                           static_cast<std::size_t>(height > 0 ? height : 0));
    return h;
}

// Random pixels; the padding bytes of every row are 0xA7.
inline std::vector<BYTE> Pixels24(std::size_t width, std::size_t height, std::uint32_t seed) {
    const std::size_t stride = RowStride24(width);
    std::vector<BYTE> bytes(stride * height, 0xA7);
    std::mt19937 random(seed);
    for (std::size_t r = 0; r < height; ++r) {
        for (std::size_t b = 0; b < width * 3; ++b) {
            bytes[r * stride + b] = static_cast<BYTE>(random());
        }
    }
    return bytes;
}

}  // namespace luma::color::testing
