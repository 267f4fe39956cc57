#include "render/plane_lines.h"

#include <algorithm>

#include "render/plane_kernels.h"

namespace luma::render {
namespace {

// Picks one plane's byte out of a pixel; the channel is fixed at compile time
// so that the inner loops are plain byte moves.
template <int Plane>
inline BYTE PlaneByte(const BYTE* pixel) {
    if constexpr (Plane == kGreyPlane)
        return GreyOf(pixel);
    else
        return pixel[3 - Plane];  // red is the third byte of a pixel, blue the first
}

// Whether the sixteen-at-a-time kernels take a run of `count` dots: a run
// that is no multiple of 16 ends with a block that overlaps the one before,
// its bytes written twice over with the same values.
template <int Plane>
bool Fast(LONG count) {
    if constexpr (Plane == kGreyPlane)
        return false;
    else
        return count >= 16 && PlaneKernelsAvailable();
}

// The starts of the blocks of 16 that cover [0, count), count >= 16.
template <typename Visit>
void Blocks16(LONG count, Visit visit) {
    for (LONG at = 0; at + 16 <= count; at += 16) visit(at);
    if (count % 16) visit(count - 16);
}

template <int Plane>
bool RowLines(const BandImage& band, bool mirrored, BYTE* line, StreamOutput& out) {
    const LONG w = band.width;
    const bool fast = Fast<Plane>(w);
    for (LONG i = 0; i < band.height; ++i) {
        const BYTE* row = band.Row(mirrored ? band.height - 1 - i : i);
        if (fast) {
            // The block of `count` pixels from x lands at x, or mirrored at
            // w - x - count; a run that is no multiple of 16 ends with the
            // block of its last 16.
            const LONG whole = w / 16 * 16;
            ExtractChannel16(row, 3 - Plane, static_cast<std::size_t>(whole), mirrored,
                             line + (mirrored ? w - whole : 0));
            if (whole < w)
                ExtractChannel16(row + 3 * static_cast<std::ptrdiff_t>(w - 16), 3 - Plane, 16,
                                 mirrored, line + (mirrored ? 0 : w - 16));
        } else if (mirrored) {
            const BYTE* p = row + 3 * static_cast<std::ptrdiff_t>(w - 1);
            for (LONG j = 0; j < w; ++j, p -= 3) line[j] = PlaneByte<Plane>(p);
        } else {
            const BYTE* p = row;
            for (LONG j = 0; j < w; ++j, p += 3) line[j] = PlaneByte<Plane>(p);
        }
        if (!out.Write(line, static_cast<DWORD>(w))) return false;
    }
    return true;
}

// The band turned by a quarter turn: column x becomes a line of h bytes, its
// bottom pixel first. Columns are turned a tile at a time, as many as the
// scratch holds, so each band row is read once per tile.
template <int Plane>
bool ColumnLines(const BandImage& band, BYTE* scratch, SIZE_T scratchBytes, StreamOutput& out) {
    const LONG w = band.width;
    const LONG h = band.height;
    LONG tile = static_cast<LONG>(std::max<SIZE_T>(1, scratchBytes / static_cast<SIZE_T>(h)));
    if (tile >= 16) tile = tile / 16 * 16;
    for (LONG x0 = 0; x0 < w; x0 += tile) {
        const LONG columns = std::min(tile, w - x0);
        if (Fast<Plane>(columns) && h >= 16) {
            Blocks16(h, [&](LONG j0) {
                const BYTE* rows[16];
                for (LONG i = 0; i < 16; ++i)
                    rows[i] = band.Row(h - 1 - (j0 + i)) + 3 * static_cast<std::ptrdiff_t>(x0);
                Blocks16(columns, [&](LONG k0) {
                    const BYTE* block[16];
                    for (LONG i = 0; i < 16; ++i) block[i] = rows[i] + 3 * k0;
                    TurnBlock16(block, 3 - Plane,
                                scratch + static_cast<std::ptrdiff_t>(k0) * h + j0,
                                static_cast<std::size_t>(h));
                });
            });
        } else {
            for (LONG j = 0; j < h; ++j) {
                const BYTE* p = band.Row(h - 1 - j) + 3 * static_cast<std::ptrdiff_t>(x0);
                BYTE* q = scratch + j;
                for (LONG k = 0; k < columns; ++k, p += 3, q += h) *q = PlaneByte<Plane>(p);
            }
        }
        for (LONG k = 0; k < columns; ++k)
            if (!out.Write(scratch + static_cast<std::ptrdiff_t>(k) * h, static_cast<DWORD>(h)))
                return false;
    }
    return true;
}

template <int Plane>
bool Lines(const BandImage& band, PlaneTurn turn, BYTE* scratch, SIZE_T scratchBytes,
           StreamOutput& out) {
    switch (turn) {
        case PlaneTurn::Quarter:
            return ColumnLines<Plane>(band, scratch, scratchBytes, out);
        case PlaneTurn::Half:
            return RowLines<Plane>(band, true, scratch, out);
        case PlaneTurn::None:
            break;
    }
    return RowLines<Plane>(band, false, scratch, out);
}

}  // namespace

SIZE_T PlaneScratchBytes(const BandImage& band, PlaneTurn turn) {
    return static_cast<SIZE_T>(turn == PlaneTurn::Quarter ? band.height : band.width);
}

bool WritePlaneLines(const BandImage& band, int plane, PlaneTurn turn, BYTE* scratch,
                     SIZE_T scratchBytes, StreamOutput& out) {
    if (band.width <= 0 || band.height <= 0) return out.Ok();
    switch (plane) {
        case 1:
            return Lines<1>(band, turn, scratch, scratchBytes, out);
        case 2:
            return Lines<2>(band, turn, scratch, scratchBytes, out);
        case 3:
            return Lines<3>(band, turn, scratch, scratchBytes, out);
        default:
            return Lines<kGreyPlane>(band, turn, scratch, scratchBytes, out);
    }
}

}  // namespace luma::render
