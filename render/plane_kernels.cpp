/*
 * Pulls one colour byte out of 24-bit pixels with vector shuffles, sixteen pixels at a time,
 * either along a row or as a 16 x 16 block turned into columns. The two public functions map the
 * run-time offset to a template instance, since shuffle indices must be constants. Callers must
 * ask PlaneKernelsAvailable first: the kernels run SSSE3 instructions, and on other builds they
 * are stubs that write nothing.
 */
#include "render/plane_kernels.h"

#include <cstring>

namespace luma::render {

#if defined(__x86_64__) && defined(__GNUC__)

namespace {

using V16 = unsigned char __attribute__((vector_size(16)));

// Enables SSSE3 for the marked functions alone, so the rest of the program still runs on
// processors without it.
#define LUMA_SHUFFLE_TARGET __attribute__((target("ssse3")))

// Going through memcpy lets p have any alignment.
inline __attribute__((always_inline)) V16 Load(const BYTE* p) {
    V16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline __attribute__((always_inline)) void Store(BYTE* p, V16 v) { std::memcpy(p, &v, sizeof v); }

// Bytes offset, offset + 3, ... of 48 bytes: the first shuffle gathers what
// lies in the first 32, the second adds what lies in the last 16. The index
// lists are written out because a shuffle takes constant indices
// (__builtin_shufflevector, which both gcc and clang know).
template <int Offset>
inline __attribute__((always_inline)) V16 Channel(const BYTE* p) {
    static_assert(Offset >= 0 && Offset <= 2);
    // All 48 bytes from p are read, whichever offset is wanted.
    const V16 a = Load(p), b = Load(p + 16), c = Load(p + 32);
    if constexpr (Offset == 0) {
        // Eleven wanted bytes, 0 to 30, lie in the first 32. The next is byte 33, which is c[1]
        // and so index 17 of the second shuffle. The trailing zeros only fill places that the
        // second shuffle replaces.
        const V16 low =
            __builtin_shufflevector(a, b, 0, 3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 0, 0, 0, 0, 0);
        return __builtin_shufflevector(low, c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17, 20, 23, 26,
                                       29);
    } else if constexpr (Offset == 1) {
        const V16 low =
            __builtin_shufflevector(a, b, 1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 0, 0, 0, 0, 0);
        return __builtin_shufflevector(low, c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 18, 21, 24, 27,
                                       30);
    } else {
        // Only ten wanted bytes lie in the first 32 here, the last being 29; byte 32 is c[0],
        // index 16.
        const V16 low =
            __builtin_shufflevector(a, b, 2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 0, 0, 0, 0, 0, 0);
        return __builtin_shufflevector(low, c, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 19, 22, 25, 28,
                                       31);
    }
}

inline __attribute__((always_inline)) V16 Reversed(V16 v) {
    return __builtin_shufflevector(v, v, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

inline __attribute__((always_inline)) V16 InterleaveLow(V16 a, V16 b) {
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}

inline __attribute__((always_inline)) V16 InterleaveHigh(V16 a, V16 b) {
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15,
                                   31);
}

template <int Offset>
LUMA_SHUFFLE_TARGET void Extract(const BYTE* row, std::size_t count, bool mirrored, BYTE* line) {
    // Mirrored output is filled from the end: with count 32, pixels 0 to 15 go reversed to
    // line[16..31], so pixel 0 lands in line[31]. A count that is no multiple of 16 would write
    // outside the line.
    if (mirrored) {
#pragma GCC unroll 4
        for (std::size_t x = 0; x < count; x += 16)
            Store(line + count - 16 - x, Reversed(Channel<Offset>(row + 3 * x)));
    } else {
#pragma GCC unroll 4
        for (std::size_t x = 0; x < count; x += 16) Store(line + x, Channel<Offset>(row + 3 * x));
    }
}

// Four rounds of interleaving row i with row i + 8 turn 16 rows into 16 columns.
template <int Offset>
LUMA_SHUFFLE_TARGET void Turn(const BYTE* const* rows, BYTE* out, std::size_t outStride) {
    V16 x[16], y[16];
#pragma GCC unroll 16
    for (int i = 0; i < 16; ++i) x[i] = Channel<Offset>(rows[i]);
#pragma GCC unroll 4
    // Each pass does two rounds, x to y and back, so the result ends in x. Numbering a byte 16 x
    // row + column, one round rotates that 8-bit number left by one bit, and four rounds swap its
    // halves: row 3, column 5 goes 0x35, 0x6A, 0xD4, 0xA9, 0x53, which is row 5, column 3.
    for (int round = 0; round < 2; ++round) {
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            y[2 * i] = InterleaveLow(x[i], x[i + 8]);
            y[2 * i + 1] = InterleaveHigh(x[i], x[i + 8]);
        }
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i) {
            x[2 * i] = InterleaveLow(y[i], y[i + 8]);
            x[2 * i + 1] = InterleaveHigh(y[i], y[i + 8]);
        }
    }
#pragma GCC unroll 16
    // outStride must be at least 16, or each column would overwrite part of the one before.
    for (int k = 0; k < 16; ++k) Store(out + k * outStride, x[k]);
}

}  // namespace

bool PlaneKernelsAvailable() {
    // The processor is asked once, on the first call, and the answer is kept.
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}

void ExtractChannel16(const BYTE* row, int offset, std::size_t count, bool mirrored, BYTE* line) {
    switch (offset) {
        case 0:
            Extract<0>(row, count, mirrored, line);
            break;
        case 1:
            Extract<1>(row, count, mirrored, line);
            break;
        // Takes offset 2 and any other value.
        default:
            Extract<2>(row, count, mirrored, line);
            break;
    }
}

void TurnBlock16(const BYTE* const* rows, int offset, BYTE* out, std::size_t outStride) {
    switch (offset) {
        case 0:
            Turn<0>(rows, out, outStride);
            break;
        case 1:
            Turn<1>(rows, out, outStride);
            break;
        default:
            Turn<2>(rows, out, outStride);
            break;
    }
}

#else

// Always false here, which keeps callers on their plain loops; the empty stubs only satisfy the
// linker.
bool PlaneKernelsAvailable() { return false; }
void ExtractChannel16(const BYTE*, int, std::size_t, bool, BYTE*) {}
void TurnBlock16(const BYTE* const*, int, BYTE*, std::size_t) {}

#endif

}  // namespace luma::render
