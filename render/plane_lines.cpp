#include "render/plane_lines.h"

#include <algorithm>

#include "render/plane_kernels.h"
#include "render/plane_kernels_wide.h"

namespace luma::render {
namespace {

// Picks one plane's byte out of a pixel, through the plane's colour table
// when there is one; the channel is fixed at compile time so that the inner
// loops are plain byte moves.
template <int Plane>
inline BYTE PlaneByte(const BYTE* pixel, const BYTE* table) {
    if constexpr (Plane == kGreyPlane) {
        return GreyOf(pixel);
    } else {
        const BYTE v = pixel[3 - Plane];  // red is the third byte of a pixel, blue the first
        return table ? table[v] : v;
    }
}

// The kernels that take runs of `count` dots at a time: 64, 16 (which take
// no colour table), or none. A run that is no multiple of the block ends
// with a block that overlaps the one before, its bytes written twice over
// with the same values.
template <int Plane>
LONG Block(LONG count, const BYTE* table) {
    if constexpr (Plane == kGreyPlane) {
        return 0;
    } else {
        if (count >= 64 && WidePlaneKernelsAvailable()) return 64;
        if (count >= 16 && !table && PlaneKernelsAvailable()) return 16;
        return 0;
    }
}

// The starts of the blocks of `size` that cover [0, count), count >= size.
template <typename Visit>
void Blocks(LONG size, LONG count, Visit visit) {
    for (LONG at = 0; at + size <= count; at += size) visit(at);
    if (count % size) visit(count - size);
}

template <int Plane>
bool RowLines(const BandImage& band, bool mirrored, const BYTE* table, BYTE* line,
              StreamOutput& out) {
    const LONG w = band.width;
    const LONG block = Block<Plane>(w, table);
    for (LONG i = 0; i < band.height; ++i) {
        const BYTE* row = band.Row(mirrored ? band.height - 1 - i : i);
        if (block) {
            // The run of `count` pixels from x lands at x, or mirrored at
            // w - x - count; a row that is no multiple of the block ends with
            // the block of its last pixels.
            auto extract = [&](LONG x, LONG count) {
                BYTE* to = line + (mirrored ? w - x - count : x);
                const BYTE* from = row + 3 * static_cast<std::ptrdiff_t>(x);
                const auto n = static_cast<std::size_t>(count);
                if (block == 64)
                    ExtractChannel64(from, 3 - Plane, n, mirrored, table, to);
                else
                    ExtractChannel16(from, 3 - Plane, n, mirrored, to);
            };
            const LONG whole = w / block * block;
            extract(0, whole);
            if (whole < w) extract(w - block, block);
        } else if (mirrored) {
            const BYTE* p = row + 3 * static_cast<std::ptrdiff_t>(w - 1);
            for (LONG j = 0; j < w; ++j, p -= 3) line[j] = PlaneByte<Plane>(p, table);
        } else {
            const BYTE* p = row;
            for (LONG j = 0; j < w; ++j, p += 3) line[j] = PlaneByte<Plane>(p, table);
        }
        if (!out.Write(line, static_cast<DWORD>(w))) return false;
    }
    return true;
}

// The band turned by a quarter turn: column x becomes a line of h bytes, its
// bottom pixel first. Columns are turned a tile at a time, as many as the
// scratch holds, so each band row is read once per tile while the tile's
// lines stay in the nearest cache.
template <int Plane>
bool ColumnLines(const BandImage& band, const BYTE* table, BYTE* scratch, SIZE_T scratchBytes,
                 StreamOutput& out) {
    const LONG w = band.width;
    const LONG h = band.height;
    LONG tile = static_cast<LONG>(std::max<SIZE_T>(1, scratchBytes / static_cast<SIZE_T>(h)));
    const LONG widest = Block<Plane>(std::min(tile, w), table);
    if (widest) tile = tile / widest * widest;
    for (LONG x0 = 0; x0 < w; x0 += tile) {
        const LONG columns = std::min(tile, w - x0);
        const LONG block = Block<Plane>(columns, table);
        if (block && h >= 16) {
            Blocks(16, h, [&](LONG j0) {
                const BYTE* rows[16];
                for (LONG i = 0; i < 16; ++i)
                    rows[i] = band.Row(h - 1 - (j0 + i)) + 3 * static_cast<std::ptrdiff_t>(x0);
                Blocks(block, columns, [&](LONG k0) {
                    const BYTE* from[16];
                    for (LONG i = 0; i < 16; ++i) from[i] = rows[i] + 3 * k0;
                    BYTE* to = scratch + static_cast<std::ptrdiff_t>(k0) * h + j0;
                    const auto stride = static_cast<std::size_t>(h);
                    if (block == 64)
                        TurnBlock64(from, 3 - Plane, table, to, stride);
                    else
                        TurnBlock16(from, 3 - Plane, to, stride);
                });
            });
        } else {
            for (LONG j = 0; j < h; ++j) {
                const BYTE* p = band.Row(h - 1 - j) + 3 * static_cast<std::ptrdiff_t>(x0);
                BYTE* q = scratch + j;
                for (LONG k = 0; k < columns; ++k, p += 3, q += h) *q = PlaneByte<Plane>(p, table);
            }
        }
        if (!out.WriteLines(scratch, static_cast<DWORD>(h), h, columns)) return false;
    }
    return true;
}

template <int Plane>
bool Lines(const BandImage& band, PlaneTurn turn, const BYTE* table, BYTE* scratch,
           SIZE_T scratchBytes, StreamOutput& out) {
    switch (turn) {
        case PlaneTurn::Quarter:
            return ColumnLines<Plane>(band, table, scratch, scratchBytes, out);
        case PlaneTurn::Half:
            return RowLines<Plane>(band, true, table, scratch, out);
        case PlaneTurn::None:
            break;
    }
    return RowLines<Plane>(band, false, table, scratch, out);
}

}  // namespace

bool PlanesColoredOnTheWay() { return WidePlaneKernelsAvailable(); }

SIZE_T PlaneScratchBytes(const BandImage& band, PlaneTurn turn) {
    return static_cast<SIZE_T>(turn == PlaneTurn::Quarter ? band.height : band.width);
}

bool WritePlaneLines(const BandImage& band, int plane, PlaneTurn turn, const BYTE* table,
                     BYTE* scratch, SIZE_T scratchBytes, StreamOutput& out) {
    if (band.width <= 0 || band.height <= 0) return out.Ok();
    switch (plane) {
        case 1:
            return Lines<1>(band, turn, table, scratch, scratchBytes, out);
        case 2:
            return Lines<2>(band, turn, table, scratch, scratchBytes, out);
        case 3:
            return Lines<3>(band, turn, table, scratch, scratchBytes, out);
        default:
            return Lines<kGreyPlane>(band, turn, nullptr, scratch, scratchBytes, out);
    }
}

}  // namespace luma::render
