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

// Dots that the sixteen-at-a-time kernels take; the rest go one by one.
template <int Plane>
LONG FastDots(LONG count) {
    if constexpr (Plane == kGreyPlane)
        return 0;
    else
        return PlaneKernelsAvailable() ? count / 16 * 16 : 0;
}

template <int Plane>
bool RowLines(const BandImage& band, bool mirrored, BYTE* line, StreamOutput& out) {
    const LONG w = band.width;
    const LONG fast = FastDots<Plane>(w);
    for (LONG i = 0; i < band.height; ++i) {
        const BYTE* row = band.Row(mirrored ? band.height - 1 - i : i);
        if (mirrored) {
            if (fast)
                ExtractChannel16(row + 3 * static_cast<std::ptrdiff_t>(w - fast), 3 - Plane, fast,
                                 true, line);
            const BYTE* p = row + 3 * static_cast<std::ptrdiff_t>(w - 1 - fast);
            for (LONG j = fast; j < w; ++j, p -= 3) line[j] = PlaneByte<Plane>(p);
        } else {
            if (fast) ExtractChannel16(row, 3 - Plane, fast, false, line);
            const BYTE* p = row + 3 * static_cast<std::ptrdiff_t>(fast);
            for (LONG j = fast; j < w; ++j, p += 3) line[j] = PlaneByte<Plane>(p);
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
        const LONG fastColumns = FastDots<Plane>(columns);
        const LONG fastRows = fastColumns ? h / 16 * 16 : 0;
        for (LONG j0 = 0; j0 < fastRows; j0 += 16) {
            const BYTE* rows[16];
            for (LONG i = 0; i < 16; ++i)
                rows[i] = band.Row(h - 1 - (j0 + i)) + 3 * static_cast<std::ptrdiff_t>(x0);
            for (LONG k0 = 0; k0 < fastColumns; k0 += 16) {
                TurnBlock16(rows, 3 - Plane, scratch + static_cast<std::ptrdiff_t>(k0) * h + j0,
                            static_cast<std::size_t>(h));
                for (const BYTE*& row : rows) row += 48;
            }
        }
        for (LONG j = 0; j < h; ++j) {
            const LONG first = j < fastRows ? fastColumns : 0;
            const BYTE* p = band.Row(h - 1 - j) + 3 * static_cast<std::ptrdiff_t>(x0 + first);
            BYTE* q = scratch + static_cast<std::ptrdiff_t>(first) * h + j;
            for (LONG k = first; k < columns; ++k, p += 3, q += h) *q = PlaneByte<Plane>(p);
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
