// StretchDIBits: 1-, 4-, 8- (with their colour table), 24- and 32-bit BI_RGB
// sources, nearest pixel for every mode.
#include <algorithm>
#include <cstdlib>

#include "device_context.h"
#include "platform/canvas.h"
#include "platform/error.h"

using namespace luma::gdi::detail;

namespace {
// Bounds the bitmap's sides and the four extents of a call, but not the positions, which are
// checked pixel by pixel further down.
constexpr int kMaxSide = 1 << 15;
}

// Zero and no value mean different things here: 24 and 32 bits have no table and give 0, while an
// unsupported depth or an oversized biClrUsed gives nullopt, so callers must test for a value
// first.
std::optional<std::size_t> luma::gdi::DibColorTableBytes(const BITMAPINFOHEADER& h) {
    if (h.biBitCount == 24 || h.biBitCount == 32) return 0;
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8) return std::nullopt;
    const DWORD most = DWORD{1} << h.biBitCount;
    if (h.biClrUsed > most) return std::nullopt;
    // A biClrUsed of 0 stands for the full table: at 4 bits that is 16 entries of 4 bytes, so 64
    // bytes.
    return static_cast<std::size_t>(h.biClrUsed ? h.biClrUsed : most) * sizeof(RGBQUAD);
}

LUMA_API int WINAPI StretchDIBits(HDC handle, int xDest, int yDest, int destWidth, int destHeight,
                                  int xSrc, int ySrc, int srcWidth, int srcHeight, const void* bits,
                                  const BITMAPINFO* info, UINT usage, DWORD rop) {
    if (!bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int bitCount = h.biBitCount;
    const bool indexed = bitCount < 24;
    // An indexed picture's colours follow its header.
    const std::optional<std::size_t> tableBytes = luma::gdi::DibColorTableBytes(h);
    const std::size_t colors = tableBytes.value_or(0) / sizeof(RGBQUAD);
    // biSize is used below as the offset of the colour table, so it may not be smaller than the
    // header itself; a longer header is accepted.
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || !tableBytes ||
        h.biWidth <= 0 || h.biWidth > kMaxSide || h.biHeight == 0 ||
        std::abs(h.biHeight) > kMaxSide || std::abs(destWidth) > kMaxSide ||
        std::abs(destHeight) > kMaxSide || std::abs(srcWidth) > kMaxSide ||
        std::abs(srcHeight) > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // An empty extent draws nothing and sets no error. It must leave here because dw and dh are
    // divisors in the scaling below.
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
    std::lock_guard lock(Lock());
    DeviceContext* dc = FindDC(handle);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const int width = h.biWidth;
    const int height = std::abs(h.biHeight);
    const bool bottomUp = h.biHeight > 0;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes.
    const long long stride = ((static_cast<long long>(width) * bitCount + 31) / 32) * 4;
    // This is 0 for 1 and 4 bits; it is used just on the direct colour path.
    const int bytesPerPixel = bitCount / 8;
    const auto* pixels = static_cast<const BYTE*>(bits);
    const auto* table =
        reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(info) + h.biSize);
    const RECT clip = CanvasClip(*dc);

    // A negative extent on one side mirrors the picture along that axis.
    const bool mirrorX = (destWidth < 0) != (srcWidth < 0);
    const bool mirrorY = (destHeight < 0) != (srcHeight < 0);
    const int dw = std::abs(destWidth), dh = std::abs(destHeight);
    const int sw = std::abs(srcWidth), sh = std::abs(srcHeight);
    // With a negative extent the given position is the last pixel covered: xDest 10 and destWidth
    // -4 cover 7 to 10.
    const int dLeft = destWidth < 0 ? xDest + destWidth + 1 : xDest;
    const int dTop = destHeight < 0 ? yDest + destHeight + 1 : yDest;
    const int sLeft = srcWidth < 0 ? xSrc + srcWidth + 1 : xSrc;
    // Source rows count from the bottom line in a bottom-up bitmap.
    const int sBottomOrTop = srcHeight < 0 ? ySrc + srcHeight + 1 : ySrc;

    // Only destination pixels inside the clip are visited.
    const int jFrom = std::max(0, clip.top - dc->origin.y - dTop),
              jTo = std::min(dh, clip.bottom - dc->origin.y - dTop);
    // The clip is in canvas coordinates, so the origin and dLeft are taken off to get loop
    // indices: clip.left 20, origin 5 and dLeft 10 start i at 5.
    const int iFrom = std::max(0, clip.left - dc->origin.x - dLeft),
              iTo = std::min(dw, clip.right - dc->origin.x - dLeft);
    for (int j = jFrom; j < jTo; ++j) {
        const int dy = dTop + j;
        // Samples at the centre of the destination pixel. Two rows stretched to four give 0, 0, 1,
        // 1; four shrunk to two give 1 and 3.
        int sj = static_cast<int>((2LL * j + 1) * sh / (2LL * dh));
        if (mirrorY) sj = sh - 1 - sj;
        // sj counts from the top of the source rectangle as it appears.
        int row;
        if (bottomUp) {
            // For height 10, ySrc 2 and sh 3, the top line (sj 0) is 4 from the bottom, which
            // makes it row 5 from the top.
            const int fromBottom = sBottomOrTop + sh - 1 - sj;
            row = height - 1 - fromBottom;
        } else {
            row = sBottomOrTop + sj;
        }
        // Source rows outside the bitmap leave the destination as it was; columns are treated the
        // same way below.
        if (row < 0 || row >= height) continue;
        // Rows are stored bottom line first in a bottom-up bitmap.
        const long long storedRow = bottomUp ? height - 1 - row : row;
        const BYTE* line = pixels + storedRow * stride;
        for (int i = iFrom; i < iTo; ++i) {
            const int dx = dLeft + i;
            int si = static_cast<int>((2LL * i + 1) * sw / (2LL * dw));
            if (mirrorX) si = sw - 1 - si;
            const int column = sLeft + si;
            if (column < 0 || column >= width) continue;
            if (indexed) {
                // Pixels packed from the high bits of each byte; an index past
                // the table is black.
                const long long bit = static_cast<long long>(column) * bitCount;
                // At 4 bits, column 3 starts at bit 12: byte 1, shift 8 - 4 - 4 = 0, which picks
                // the low half of that byte.
                const unsigned index =
                    (line[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                const RGBQUAD c = index < colors ? table[index] : RGBQUAD{0, 0, 0, 0};
                Plot(*dc, clip, dx, dy, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
                continue;
            }
            // Direct pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is not
            // read.
            const BYTE* p = line + static_cast<long long>(column) * bytesPerPixel;
            Plot(*dc, clip, dx, dy, RGB(p[2], p[1], p[0]));
        }
    }
    // The result is the source height asked for, even when clipping left part or all of it
    // undrawn.
    return sh;
}
