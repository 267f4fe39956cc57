// The engine's stretched blit. Source pixels map to destination pixels by
// their centres: destination column u of a destination d wide takes source
// column (2u + 1) * s / (2d) of a source s wide, so equal sizes copy pixel for
// pixel and clipping never shifts the mapping.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine.h"
#include "platform/error.h"

namespace {

// Stretches a rectangle of a 24- or 32-bit source onto a 24-bit destination. EngStretchBlt checks
// its arguments, turns the destination edges into ordered spans and intersects them with the
// surface and the clip bounds. The loops visit only the clipped pixels, but each position is
// measured from the unclipped span before it is turned into source coordinates. COLORONCOLOR
// copies one source pixel for each destination pixel; the other modes reduce the whole covered
// block to one.
struct Span {
    LONG first;  // first destination coordinate, inclusive
    LONG last;   // last destination coordinate, exclusive
    bool mirrored;
};

// A reversed pair is swapped and flagged: (6, 0) becomes first 0, last 6, mirrored, and covers the
// same six pixels as (0, 6).
Span Normalise(LONG a, LONG b) { return a <= b ? Span{a, b, false} : Span{b, a, true}; }

// Rectangles wider than this are refused: their spans and the mapping's
// products must stay far inside 64-bit arithmetic.
constexpr long long kLargestSpan = 1LL << 28;

bool Fits(LONG a, LONG b) {
    // Widened before subtracting, because the difference of two LONGs may not fit a LONG. The
    // caller relies on this check before it computes dw and dh.
    const long long span = static_cast<long long>(b) - a;
    return span >= -kLargestSpan && span <= kLargestSpan;
}

ULONG BytesPerPixel(const SURFOBJ& s) {
    switch (s.iBitmapFormat) {
        case BMF_24BPP:
            return 3;
        case BMF_32BPP:
            return 4;
        default:
            // Zero marks a format the blit cannot read; EngStretchBlt refuses such a source.
            return 0;
    }
}

// Offset along one axis into the destination span for clipped coordinate c.
LONG Position(const Span& span, LONG c) {
    // last is exclusive, hence the - 1: in a mirrored span 0 to 6, coordinate 0 gives position 5
    // and coordinate 5 gives 0.
    return span.mirrored ? span.last - 1 - c : c - span.first;
}

// Nearest source coordinate (relative to the source start) of destination position u.
LONG Nearest(LONG u, LONG sourceLength, LONG destLength) {
    // For 4 source pixels onto 2, u = 0 gives 4 / 4 = 1 and u = 1 gives 12 / 4 = 3. With u below
    // destLength the result stays below sourceLength.
    return static_cast<LONG>((2LL * u + 1) * sourceLength / (2LL * destLength));
}

// Source range [begin, end) that destination position u covers; never empty.
void Footprint(LONG u, LONG sourceLength, LONG destLength, LONG& begin, LONG& end) {
    begin = static_cast<LONG>(static_cast<long long>(u) * sourceLength / destLength);
    // The same division yields this end and the next begin, so shrinking leaves no gaps: 5 pixels
    // onto 2 give [0, 2) and [2, 5).
    end = static_cast<LONG>((static_cast<long long>(u) + 1) * sourceLength / destLength);
    // When enlarging, both divisions can agree: 2 pixels onto 4 give 0 and 0 for u = 0, widened
    // here to [0, 1).
    if (end <= begin) end = begin + 1;
}

const BYTE* Row(const SURFOBJ& s, LONG y) {
    // lDelta is signed: in a bottom-up surface pvScan0 is the top row, stored last, and a negative
    // distance steps back through memory.
    return static_cast<const BYTE*>(s.pvScan0) + static_cast<std::ptrdiff_t>(y) * s.lDelta;
}

BYTE* Row(SURFOBJ& s, LONG y) {
    return static_cast<BYTE*>(s.pvScan0) + static_cast<std::ptrdiff_t>(y) * s.lDelta;
}

// Works on each channel separately, so the lowest or highest values may come from different
// pixels. The block must not be empty, since its pixel count is a divisor; Footprint ensures that.
void Combine(const SURFOBJ& src, ULONG srcBpp, LONG x0, LONG x1, LONG y0, LONG y1, ULONG mode,
             BYTE* out) {
    unsigned sum[3] = {0, 0, 0};
    BYTE low[3] = {255, 255, 255};
    BYTE high[3] = {0, 0, 0};
    for (LONG y = y0; y < y1; ++y) {
        const BYTE* p = Row(src, y) + static_cast<std::ptrdiff_t>(x0) * srcBpp;
        // Stepping by srcBpp while reading three bytes skips the fourth byte of a 32-bit pixel.
        for (LONG x = x0; x < x1; ++x, p += srcBpp)
            for (int c = 0; c < 3; ++c) {
                sum[c] += p[c];
                low[c] = std::min(low[c], p[c]);
                high[c] = std::max(high[c], p[c]);
            }
    }
    // Adding half of count rounds the mean to nearest: a sum of 101 over 4 pixels gives 103 / 4 =
    // 25.
    const unsigned count = static_cast<unsigned>((x1 - x0) * (y1 - y0));
    for (int c = 0; c < 3; ++c) {
        if (mode == BLACKONWHITE)
            out[c] = low[c];
        else if (mode == WHITEONBLACK)
            out[c] = high[c];
        else
            out[c] = static_cast<BYTE>((sum[c] + count / 2) / count);
    }
}

}  // namespace

BOOL EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                   XLATEOBJ* pxlo, COLORADJUSTMENT*, POINTL*, RECTL* prclDest, RECTL* prclSrc,
                   POINTL*, ULONG iMode) {
    if (!psoDest || !psoSrc || !prclDest || !prclSrc || psoMask ||
        psoDest->iBitmapFormat != BMF_24BPP || BytesPerPixel(*psoSrc) == 0 ||
        (pxlo && !(pxlo->flXlate & XO_TRIVIAL)) || iMode < BLACKONWHITE || iMode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const RECTL& s = *prclSrc;
    if (s.left < 0 || s.top < 0 || s.left >= s.right || s.top >= s.bottom ||
        s.right > psoSrc->sizlBitmap.cx || s.bottom > psoSrc->sizlBitmap.cy) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Fits(prclDest->left, prclDest->right) || !Fits(prclDest->top, prclDest->bottom)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const Span xs = Normalise(prclDest->left, prclDest->right);
    const Span ys = Normalise(prclDest->top, prclDest->bottom);
    const LONG dw = xs.last - xs.first;
    const LONG dh = ys.last - ys.first;
    if (dw == 0 || dh == 0) return TRUE;
    const LONG sw = s.right - s.left;
    const LONG sh = s.bottom - s.top;

    RECTL clip{0, 0, psoDest->sizlBitmap.cx, psoDest->sizlBitmap.cy};
    if (pco && pco->iDComplexity != DC_TRIVIAL) {
        clip.left = std::max(clip.left, pco->rclBounds.left);
        clip.top = std::max(clip.top, pco->rclBounds.top);
        clip.right = std::min(clip.right, pco->rclBounds.right);
        clip.bottom = std::min(clip.bottom, pco->rclBounds.bottom);
    }
    const LONG x0 = std::max(clip.left, xs.first), x1 = std::min(clip.right, xs.last);
    const LONG y0 = std::max(clip.top, ys.first), y1 = std::min(clip.bottom, ys.last);
    if (x0 >= x1 || y0 >= y1) return TRUE;

    const ULONG srcBpp = BytesPerPixel(*psoSrc);
    if (iMode == COLORONCOLOR) {
        std::vector<std::ptrdiff_t> columns(static_cast<std::size_t>(x1 - x0));
        for (LONG x = x0; x < x1; ++x)
            columns[static_cast<std::size_t>(x - x0)] =
                static_cast<std::ptrdiff_t>(s.left + Nearest(Position(xs, x), sw, dw)) * srcBpp;
        const bool straight = sw == dw && !xs.mirrored && srcBpp == 3;
        const auto rowBytes = static_cast<std::ptrdiff_t>(
            psoSrc->lDelta < 0 ? -static_cast<long long>(psoSrc->lDelta) : psoSrc->lDelta);
        for (LONG y = y0; y < y1; ++y) {
            const BYTE* from = Row(*psoSrc, s.top + Nearest(Position(ys, y), sh, dh));
            BYTE* to = Row(*psoDest, y) + static_cast<std::ptrdiff_t>(x0) * 3;
            if (straight) {
                std::memcpy(to, from + columns[0], static_cast<std::size_t>(x1 - x0) * 3);
                continue;
            }
            // Each pixel as one four-byte move whose fourth byte the next
            // pixel overwrites; the last one as three, so that nothing right
            // of the clip is touched, and a pixel at the very end of its row
            // as three too, so that nothing after the row is read.
            const std::size_t last = columns.size() - 1;
            for (std::size_t k = 0; k < last; ++k, to += 3) {
                if (columns[k] + 4 <= rowBytes)
                    std::memcpy(to, from + columns[k], 4);
                else
                    std::memcpy(to, from + columns[k], 3);
            }
            std::memcpy(to, from + columns[last], 3);
        }
        return TRUE;
    }

    for (LONG y = y0; y < y1; ++y) {
        LONG sy0, sy1;
        Footprint(Position(ys, y), sh, dh, sy0, sy1);
        BYTE* to = Row(*psoDest, y) + static_cast<std::ptrdiff_t>(x0) * 3;
        for (LONG x = x0; x < x1; ++x, to += 3) {
            LONG sx0, sx1;
            Footprint(Position(xs, x), sw, dw, sx0, sx1);
            Combine(*psoSrc, srcBpp, s.left + sx0, s.left + sx1, s.top + sy0, s.top + sy1, iMode,
                    to);
        }
    }
    return TRUE;
}
