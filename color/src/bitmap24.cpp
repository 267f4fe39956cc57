#include "color/bitmap24.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace luma::color {

std::optional<Bitmap24> DescribeBitmap24(const BITMAPINFOHEADER* header, void* pixels) {
    if (header == nullptr) {
        return std::nullopt;
    }
    if (header->biBitCount != 24 || header->biCompression != BI_RGB) {
        return std::nullopt;
    }
    if (header->biWidth <= 0 || header->biHeight <= 0) {
        return std::nullopt;
    }
    BYTE* first = static_cast<BYTE*>(pixels);
    if (first == nullptr) {
        first = reinterpret_cast<BYTE*>(const_cast<BITMAPINFOHEADER*>(header)) + header->biSize;
    }
    // LONG widths keep width·3 + 3 far inside size_t.
    const auto width = static_cast<std::size_t>(header->biWidth);
    return Bitmap24{first, RowStride24(width), width, static_cast<std::size_t>(header->biHeight)};
}

namespace {

static_assert(std::endian::native == std::endian::little, "pixel words are taken apart as little-endian");

inline std::uint64_t Load64(const BYTE* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store64(BYTE* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

// Looks up byte `n` of the little-endian word through `table` and puts the
// result back at the same place.
inline std::uint64_t Map(std::uint64_t word, int n, const BYTE* table) {
    return static_cast<std::uint64_t>(table[(word >> (8 * n)) & 0xFF]) << (8 * n);
}

}  // namespace

void MapRow24(BYTE* row, std::size_t pixels, const BYTE* blue, const BYTE* green, const BYTE* red) {
    // Eight pixels are 24 bytes, three whole words whose bytes run
    // B G R B G R B G | R B G R B G R B | G R B G R B G R. Loading the words
    // first and storing them whole keeps the lookups independent of the
    // stores, which a byte-by-byte loop over aliasing pointers cannot.
    std::size_t p = 0;
    for (; p + 8 <= pixels; p += 8) {
        BYTE* at = row + p * 3;
        const std::uint64_t w0 = Load64(at);
        const std::uint64_t w1 = Load64(at + 8);
        const std::uint64_t w2 = Load64(at + 16);
        const std::uint64_t o0 = Map(w0, 0, blue) | Map(w0, 1, green) | Map(w0, 2, red) | Map(w0, 3, blue) |
                                 Map(w0, 4, green) | Map(w0, 5, red) | Map(w0, 6, blue) | Map(w0, 7, green);
        const std::uint64_t o1 = Map(w1, 0, red) | Map(w1, 1, blue) | Map(w1, 2, green) | Map(w1, 3, red) |
                                 Map(w1, 4, blue) | Map(w1, 5, green) | Map(w1, 6, red) | Map(w1, 7, blue);
        const std::uint64_t o2 = Map(w2, 0, green) | Map(w2, 1, red) | Map(w2, 2, blue) | Map(w2, 3, green) |
                                 Map(w2, 4, red) | Map(w2, 5, blue) | Map(w2, 6, green) | Map(w2, 7, red);
        Store64(at, o0);
        Store64(at + 8, o1);
        Store64(at + 16, o2);
    }
    for (; p < pixels; ++p) {
        BYTE* at = row + p * 3;
        at[0] = blue[at[0]];
        at[1] = green[at[1]];
        at[2] = red[at[2]];
    }
}

void MapBitmap24(const Bitmap24& bitmap, const BYTE* blue, const BYTE* green, const BYTE* red) {
    BYTE* row = bitmap.firstRow;
    for (std::size_t r = 0; r < bitmap.height; ++r, row += bitmap.stride) {
        MapRow24(row, bitmap.width, blue, green, red);
    }
}

}  // namespace luma::color
