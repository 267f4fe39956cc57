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

static_assert(std::endian::native == std::endian::little,
              "pixel words are taken apart as little-endian");

// Four pixels are 12 bytes, three 32-bit words whose bytes run
// B G R B | G R B G | R B G R. For each word and each byte in it, a table
// holds the channel's output already shifted into that byte, so a word is
// mapped by four lookups joined with OR and written back whole. That keeps
// the row at one store per four bytes instead of one per byte; the lookups
// give exactly the channel tables' entries.
struct WordTables {
    std::uint32_t lanes[3][4][256];
};

void BuildWordTables(WordTables& words, const BYTE* blue, const BYTE* green, const BYTE* red) {
    const BYTE* channels[3] = {blue, green, red};
    for (int word = 0; word < 3; ++word) {
        for (int lane = 0; lane < 4; ++lane) {
            const BYTE* table = channels[(4 * word + lane) % 3];
            for (int v = 0; v < 256; ++v) {
                words.lanes[word][lane][v] = static_cast<std::uint32_t>(table[v]) << (8 * lane);
            }
        }
    }
}

inline std::uint32_t Load32(const BYTE* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void Store32(BYTE* p, std::uint32_t v) { std::memcpy(p, &v, sizeof v); }

inline std::uint32_t MapWord(const std::uint32_t (&lanes)[4][256], std::uint32_t w) {
    return lanes[0][w & 0xFF] | lanes[1][(w >> 8) & 0xFF] | lanes[2][(w >> 16) & 0xFF] |
           lanes[3][w >> 24];
}

void MapRow(BYTE* row, std::size_t pixels, const WordTables& words, const BYTE* blue,
            const BYTE* green, const BYTE* red) {
    std::size_t p = 0;
    for (; p + 4 <= pixels; p += 4) {
        BYTE* at = row + p * 3;
        const std::uint32_t w0 = Load32(at);
        const std::uint32_t w1 = Load32(at + 4);
        const std::uint32_t w2 = Load32(at + 8);
        Store32(at, MapWord(words.lanes[0], w0));
        Store32(at + 4, MapWord(words.lanes[1], w1));
        Store32(at + 8, MapWord(words.lanes[2], w2));
    }
    for (; p < pixels; ++p) {
        BYTE* at = row + p * 3;
        at[0] = blue[at[0]];
        at[1] = green[at[1]];
        at[2] = red[at[2]];
    }
}

}  // namespace

void MapBitmap24(const Bitmap24& bitmap, const BYTE* blue, const BYTE* green, const BYTE* red) {
    WordTables words;
    BuildWordTables(words, blue, green, red);
    BYTE* row = bitmap.firstRow;
    for (std::size_t r = 0; r < bitmap.height; ++r, row += bitmap.stride) {
        MapRow(row, bitmap.width, words, blue, green, red);
    }
}

}  // namespace luma::color
