/*
 * Gathers one colour byte from each 3-byte pixel, 64 pixels per step, using AVX-512 byte permutes.
 * The permute indices are built at compile time; PlaneBytes applies them and, when asked, the
 * colour table, and feeds both the row copy and the 64 x 16 transpose. The two entry points only
 * choose an instantiation by table and offset. WidePlaneKernelsAvailable must have returned true
 * before either is called: a processor without the instructions cannot run the real kernels, and
 * in other builds they are empty.
 */
#include "render/plane_kernels_wide.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace luma::render {

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

// Lets these functions use AVX-512 without the whole file being built for it. The forced-inline
// helpers carry it too, since their intrinsics need the same target.
#define LUMA_WIDE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// Where byte `offset` of each of 64 pixels lies in their 192 bytes: the
// first permute takes it from the first 128, the second, under its mask,
// from the last 64.
struct Gather {
    alignas(64) BYTE low[64];
    alignas(64) BYTE high[64];
    __mmask64 fromHigh;
};

// For offset 2, pixel 42 has its byte at 3 * 42 + 2 = 128: bit 42 of fromHigh is set and high[42]
// is 0, the first byte of the last 64. Below 128 the bit stays clear and high[i] is ignored.
constexpr Gather MakeGather(int offset) {
    Gather g{};
    g.fromHigh = 0;
    for (int i = 0; i < 64; ++i) {
        const int at = 3 * i + offset;
        g.low[i] = static_cast<BYTE>(at & 127);
        g.high[i] = static_cast<BYTE>(at & 63);
        if (at >= 128) g.fromHigh |= __mmask64{1} << i;
    }
    return g;
}

constexpr Gather kGather[3] = {MakeGather(0), MakeGather(1), MakeGather(2)};

struct Reverse {
    alignas(64) BYTE index[64];
};

constexpr Reverse MakeReverse() {
    Reverse r{};
    for (int i = 0; i < 64; ++i) r.index[i] = static_cast<BYTE>(63 - i);
    return r;
}

constexpr Reverse kReverse = MakeReverse();

// A 256-entry table in four registers: two-table permutes look up both
// halves by the index's seven low bits, its top bit picks the half.
struct Table {
    __m512i quarter[4];
};

LUMA_WIDE_TARGET inline __attribute__((always_inline)) Table LoadTable(const BYTE* table) {
    return Table{{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64),
                  _mm512_loadu_si512(table + 128), _mm512_loadu_si512(table + 192)}};
}

// Value 200 has its top bit set, so the upper half wins; its low seven bits are 72, which is entry
// 8 of quarter[3], hence table[192 + 8].
LUMA_WIDE_TARGET inline __attribute__((always_inline)) __m512i Look(const Table& t, __m512i v) {
    const __m512i low = _mm512_permutex2var_epi8(t.quarter[0], v, t.quarter[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.quarter[2], v, t.quarter[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high);
}

// Reads exactly 192 bytes from p, so a block that ends at a row's last pixel does not read beyond
// it.
LUMA_WIDE_TARGET inline __attribute__((always_inline)) __m512i Channel(const BYTE* p,
                                                                       const Gather& g, __m512i low,
                                                                       __m512i high) {
    const __m512i first =
        _mm512_permutex2var_epi8(_mm512_loadu_si512(p), low, _mm512_loadu_si512(p + 64));
    return _mm512_mask_permutexvar_epi8(first, g.fromHigh, high, _mm512_loadu_si512(p + 128));
}

// The plane's bytes of 64 pixels, through the table when there is one.
template <int Offset, bool Colored>
LUMA_WIDE_TARGET inline __attribute__((always_inline)) __m512i PlaneBytes(const BYTE* p,
                                                                          const Table& t) {
    const Gather& g = kGather[Offset];
    const __m512i v = Channel(p, g, _mm512_load_si512(g.low), _mm512_load_si512(g.high));
    if constexpr (Colored)
        return Look(t, v);
    else
        return v;
}

template <int Offset, bool Colored>
LUMA_WIDE_TARGET void Extract(const BYTE* row, std::size_t count, bool mirrored, const BYTE* table,
                              BYTE* line) {
    // Without colouring the table may be null, so it is not loaded.
    const Table t = Colored ? LoadTable(table) : Table{};
    if (mirrored) {
        const __m512i reverse = _mm512_load_si512(kReverse.index);
        // With count 128, pixels 0 to 63 land reversed in line[64..127] and pixels 64 to 127 in
        // line[0..63]. The step is fixed, so a count that is no multiple of 64 would read and
        // write outside the run.
        for (std::size_t x = 0; x < count; x += 64)
            _mm512_storeu_si512(
                line + count - 64 - x,
                _mm512_maskz_permutexvar_epi8(~__mmask64{0}, reverse,
                                              PlaneBytes<Offset, Colored>(row + 3 * x, t)));
    } else {
        for (std::size_t x = 0; x < count; x += 64)
            _mm512_storeu_si512(line + x, PlaneBytes<Offset, Colored>(row + 3 * x, t));
    }
}

// Each 128-bit lane of 16 rows holds 16 columns; four rounds of interleaving
// row i with row i + 8 turn every lane's 16 x 16 bytes, so that register k
// holds, lane by lane, columns k, 16 + k, 32 + k and 48 + k.
template <int Offset, bool Colored>
LUMA_WIDE_TARGET void Turn(const BYTE* const* rows, const BYTE* table, BYTE* out,
                           std::size_t outStride) {
    const Table t = Colored ? LoadTable(table) : Table{};
    __m512i x[16], y[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) x[i] = PlaneBytes<Offset, Colored>(rows[i], t);
#pragma GCC unroll 2
    // Within a lane, each round moves the byte at row r, column c to row 2 * (r % 8) + c / 8,
    // column 2 * (c % 8) + r / 8. Row 1, column 8 goes to (3, 0), (6, 0), (12, 0) and (8, 1):
    // transposed after four rounds, two per pass, with the result back in x.
    for (int round = 0; round < 2; ++round) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            y[2 * i] = _mm512_unpacklo_epi8(x[i], x[i + 8]);
            y[2 * i + 1] = _mm512_unpackhi_epi8(x[i], x[i + 8]);
        }
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            x[2 * i] = _mm512_unpacklo_epi8(y[i], y[i + 8]);
            x[2 * i + 1] = _mm512_unpackhi_epi8(y[i], y[i + 8]);
        }
    }
    // (The masked lane extracts: gcc 12 warns of the plain ones' unset source.)
#pragma GCC unroll 16
    for (int k = 0; k < 16; ++k) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * outStride),
                         _mm512_maskz_extracti32x4_epi32(0xF, x[k], 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (16 + k) * outStride),
                         _mm512_maskz_extracti32x4_epi32(0xF, x[k], 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (32 + k) * outStride),
                         _mm512_maskz_extracti32x4_epi32(0xF, x[k], 2));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (48 + k) * outStride),
                         _mm512_maskz_extracti32x4_epi32(0xF, x[k], 3));
    }
}

}  // namespace

bool WidePlaneKernelsAvailable() {
    static const bool available = __builtin_cpu_supports("avx512f") &&
                                  __builtin_cpu_supports("avx512bw") &&
                                  __builtin_cpu_supports("avx512vbmi");
    return available;
}

void ExtractChannel64(const BYTE* row, int offset, std::size_t count, bool mirrored,
                      const BYTE* table, BYTE* line) {
    using Kernel = void (*)(const BYTE*, std::size_t, bool, const BYTE*, BYTE*);
    static constexpr Kernel kernels[2][3] = {
        {Extract<0, false>, Extract<1, false>, Extract<2, false>},
        {Extract<0, true>, Extract<1, true>, Extract<2, true>}};
    // The offset indexes the array unchecked and must be 0, 1 or 2.
    kernels[table != nullptr][offset](row, count, mirrored, table, line);
}

void TurnBlock64(const BYTE* const* rows, int offset, const BYTE* table, BYTE* out,
                 std::size_t outStride) {
    using Kernel = void (*)(const BYTE* const*, const BYTE*, BYTE*, std::size_t);
    static constexpr Kernel kernels[2][3] = {{Turn<0, false>, Turn<1, false>, Turn<2, false>},
                                             {Turn<0, true>, Turn<1, true>, Turn<2, true>}};
    kernels[table != nullptr][offset](rows, table, out, outStride);
}

#else

bool WidePlaneKernelsAvailable() { return false; }
void ExtractChannel64(const BYTE*, int, std::size_t, bool, const BYTE*, BYTE*) {}
void TurnBlock64(const BYTE* const*, int, const BYTE*, BYTE*, std::size_t) {}

#endif

}  // namespace luma::render
