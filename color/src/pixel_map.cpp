#include "color/pixel_map.h"

#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace luma::color {
namespace {

// Four pixels are read before any is written: reads and writes of the same
// bytes do not interleave, which keeps the processor from waiting on its own
// stores.
void MapRowPlain(BYTE* p, std::size_t pixels, const BYTE* blue, const BYTE* green,
                 const BYTE* red) {
    BYTE* const end = p + pixels * 3;
    for (; p + 12 <= end; p += 12) {
        const BYTE b0 = blue[p[0]], g0 = green[p[1]], r0 = red[p[2]];
        const BYTE b1 = blue[p[3]], g1 = green[p[4]], r1 = red[p[5]];
        const BYTE b2 = blue[p[6]], g2 = green[p[7]], r2 = red[p[8]];
        const BYTE b3 = blue[p[9]], g3 = green[p[10]], r3 = red[p[11]];
        p[0] = b0, p[1] = g0, p[2] = r0, p[3] = b1, p[4] = g1, p[5] = r1;
        p[6] = b2, p[7] = g2, p[8] = r2, p[9] = b3, p[10] = g3, p[11] = r3;
    }
    for (; p < end; p += 3) {
        p[0] = blue[p[0]];
        p[1] = green[p[1]];
        p[2] = red[p[2]];
    }
}

#if defined(__x86_64__) && defined(__GNUC__)

#define LUMA_BYTE_PERMUTE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// A 256-entry table in four registers: two-table byte permutes look up the
// low and the high half by the index's seven low bits, its top bit picks.
struct WideTable {
    __m512i quarter[4];
};

LUMA_BYTE_PERMUTE_TARGET inline WideTable LoadTable(const BYTE* table) {
    WideTable t;
    for (int q = 0; q < 4; ++q) t.quarter[q] = _mm512_loadu_si512(table + 64 * q);
    return t;
}

// The bytes of 64 whose channel `select` names, looked up, the others zero.
LUMA_BYTE_PERMUTE_TARGET inline __m512i Lookup(const WideTable& t, __m512i v, __mmask64 select,
                                               __mmask64 high) {
    const __m512i low =
        _mm512_maskz_permutex2var_epi8(select & ~high, t.quarter[0], v, t.quarter[1]);
    const __m512i upper =
        _mm512_maskz_permutex2var_epi8(select & high, t.quarter[2], v, t.quarter[3]);
    return _mm512_or_si512(low, upper);
}

// 64 bytes of a row through the three tables; `phase` is the channel of the
// first of them (0 blue, 1 green, 2 red).
struct Channels {
    WideTable table[3];
    __mmask64 of[3][3];  // [phase][channel]: the bytes of that channel
};

LUMA_BYTE_PERMUTE_TARGET inline __m512i Map64(const Channels& c, int phase, __m512i v) {
    const __mmask64 high = _mm512_movepi8_mask(v);
    return _mm512_or_si512(_mm512_or_si512(Lookup(c.table[0], v, c.of[phase][0], high),
                                           Lookup(c.table[1], v, c.of[phase][1], high)),
                           Lookup(c.table[2], v, c.of[phase][2], high));
}

LUMA_BYTE_PERMUTE_TARGET void MapRowsPermuted(BYTE* first, std::ptrdiff_t delta, std::size_t pixels,
                                              std::size_t rows, const BYTE* blue, const BYTE* green,
                                              const BYTE* red) {
    Channels c{{LoadTable(blue), LoadTable(green), LoadTable(red)}, {}};
    // 64 bytes are one more than a multiple of 3: each block of a row starts
    // one channel on from the one before.
    for (int phase = 0; phase < 3; ++phase)
        for (int j = 0; j < 64; ++j) c.of[phase][(phase + j) % 3] |= __mmask64{1} << j;
    const std::size_t bytes = pixels * 3;
    BYTE* row = first;
    for (std::size_t r = 0; r < rows; ++r, row += delta) {
        std::size_t at = 0;
        int phase = 0;
        for (; at + 64 <= bytes; at += 64, phase = phase == 2 ? 0 : phase + 1)
            _mm512_storeu_si512(row + at, Map64(c, phase, _mm512_loadu_si512(row + at)));
        if (at < bytes) {
            // The last bytes, read and written under a mask: nothing past the row is touched.
            const __mmask64 rest = ~std::uint64_t{0} >> (64 - (bytes - at));
            const __m512i v = _mm512_maskz_loadu_epi8(rest, row + at);
            _mm512_mask_storeu_epi8(row + at, rest, Map64(c, phase, v));
        }
    }
}

bool BytePermutesAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return available;
}

#endif

}  // namespace

void MapPixelRows(BYTE* first, std::ptrdiff_t delta, std::size_t pixels, std::size_t rows,
                  const BYTE* blue, const BYTE* green, const BYTE* red) {
    if (pixels == 0 || rows == 0) return;
#if defined(__x86_64__) && defined(__GNUC__)
    if (BytePermutesAvailable())
        return MapRowsPermuted(first, delta, pixels, rows, blue, green, red);
#endif
    BYTE* row = first;
    for (std::size_t r = 0; r < rows; ++r, row += delta) MapRowPlain(row, pixels, blue, green, red);
}

}  // namespace luma::color
