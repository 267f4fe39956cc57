// The engine stand-in's stretched blit: mapping, clipping, mirroring, modes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>

#include "platform/engine.h"
#include "platform/error.h"

namespace {

using Pixel = std::array<BYTE, 3>;  // blue, green, red

// Owns one engine bitmap for the length of a test: created and locked on construction, unlocked
// and deleted on destruction. The helpers take it by reference, because each object's destructor
// releases its handle.
struct Bitmap {
    HBITMAP handle = nullptr;
    SURFOBJ* so = nullptr;
    // Stride 0 leaves the row length to the engine, and flags 0 makes the surface bottom-up; a
    // test that wants the other row order passes BMF_TOPDOWN.
    Bitmap(LONG w, LONG h, ULONG format = BMF_24BPP, FLONG flags = 0) {
        handle = EngCreateBitmap(SIZEL{w, h}, 0, format, flags, nullptr);
        so = EngLockSurface(SurfaceOf(handle));
    }
    ~Bitmap() {
        EngUnlockSurface(so);
        EngDeleteSurface(SurfaceOf(handle));
    }
    // Coordinates count from the top-left pixel in both row orders, because pvScan0 is the top row
    // and lDelta is signed. With an lDelta of -16, row 2 starts 32 bytes before pvScan0.
    BYTE* At(LONG x, LONG y) const {
        const ULONG bpp = so->iBitmapFormat == BMF_32BPP ? 4 : 3;
        return static_cast<BYTE*>(so->pvScan0) + static_cast<std::ptrdiff_t>(y) * so->lDelta +
               x * bpp;
    }
    Pixel Get(LONG x, LONG y) const {
        const BYTE* p = At(x, y);
        return {p[0], p[1], p[2]};
    }
    // Writes the three colour bytes only, so the fourth byte of a 32-bit pixel keeps its value.
    void Set(LONG x, LONG y, Pixel v) const { std::memcpy(At(x, y), v.data(), 3); }
    void Fill(Pixel v) const {
        for (LONG y = 0; y < so->sizlBitmap.cy; ++y)
            for (LONG x = 0; x < so->sizlBitmap.cx; ++x) Set(x, y, v);
    }
};

// The fixed seed gives the same pixels on every run, so a failing coordinate can be reproduced.
// The braces evaluate the three draws in order: blue, green, red.
void Randomise(const Bitmap& b, unsigned seed) {
    std::mt19937 rng(seed);
    for (LONG y = 0; y < b.so->sizlBitmap.cy; ++y)
        for (LONG x = 0; x < b.so->sizlBitmap.cx; ++x)
            b.Set(x, y, Pixel{BYTE(rng()), BYTE(rng()), BYTE(rng())});
}

// The rectangles are taken by value because EngStretchBlt wants pointers to non-const ones, and so
// callers can write them in braces.
BOOL Stretch(const Bitmap& dst, const Bitmap& src, RECTL d, RECTL s, ULONG mode,
             CLIPOBJ* clip = nullptr) {
    return EngStretchBlt(dst.so, src.so, nullptr, clip, nullptr, nullptr, nullptr, &d, &s, nullptr,
                         mode);
}

// Equal widths, no mirroring and a 24-bit source take the branch that copies a whole row at once,
// here 37 * 3 = 111 bytes. The source is top-down and the destination bottom-up, so rows match by
// coordinate and not by their order in memory.
TEST(EngineStretch, EqualSizesCopyPixelForPixelIntoABottomUpSurface) {
    Bitmap src(37, 23, BMF_24BPP, BMF_TOPDOWN), dst(40, 30);
    Randomise(src, 1);
    dst.Fill({255, 255, 255});
    ASSERT_TRUE(Stretch(dst, src, {2, 3, 39, 26}, {0, 0, 37, 23}, COLORONCOLOR));
    for (LONG y = 0; y < 30; ++y)
        for (LONG x = 0; x < 40; ++x) {
            // The white frame around the rectangle must survive; a copy one byte too long would
            // show in column 39.
            const bool inside = x >= 2 && x < 39 && y >= 3 && y < 26;
            const Pixel expected = inside ? src.Get(x - 2, y - 3) : Pixel{255, 255, 255};
            ASSERT_EQ(dst.Get(x, y), expected) << x << "," << y;
        }
}

TEST(EngineStretch, NearestPixelByCentres) {
    struct Case {
        LONG sw, sh, dw, dh;
    };
    // The sizes cover whole factors, uneven factors both ways, and one case that widens while it
    // flattens, so that the axes cannot be mixed up unnoticed.
    for (const Case& c : {Case{10, 10, 20, 20}, Case{20, 20, 10, 10}, Case{7, 5, 19, 13},
                          Case{19, 13, 7, 5}, Case{3, 40, 30, 4}}) {
        Bitmap src(c.sw, c.sh), dst(c.dw, c.dh);
        Randomise(src, 7);
        ASSERT_TRUE(Stretch(dst, src, {0, 0, c.dw, c.dh}, {0, 0, c.sw, c.sh}, COLORONCOLOR));
        for (LONG y = 0; y < c.dh; ++y)
            for (LONG x = 0; x < c.dw; ++x) {
                // The expected column is worked out here independently of the engine. From 7 to 19
                // columns, x = 10 gives 21 * 7 / 38 = 3.
                const LONG sx = static_cast<LONG>((2 * x + 1) * c.sw / (2 * c.dw));
                const LONG sy = static_cast<LONG>((2 * y + 1) * c.sh / (2 * c.dh));
                ASSERT_EQ(dst.Get(x, y), src.Get(sx, sy))
                    << c.sw << "->" << c.dw << " at " << x << "," << y;
            }
    }
    // Doubling repeats every pixel twice, halving keeps the second of each pair.
    Bitmap src(4, 1), up(8, 1), down(2, 1);
    Randomise(src, 3);
    Stretch(up, src, {0, 0, 8, 1}, {0, 0, 4, 1}, COLORONCOLOR);
    Stretch(down, src, {0, 0, 2, 1}, {0, 0, 4, 1}, COLORONCOLOR);
    for (LONG x = 0; x < 8; ++x) EXPECT_EQ(up.Get(x, 0), src.Get(x / 2, 0));
    // Halving four columns: column 0 takes 1 * 4 / 4 = 1 and column 1 takes 3 * 4 / 4 = 3.
    EXPECT_EQ(down.Get(0, 0), src.Get(1, 0));
    EXPECT_EQ(down.Get(1, 0), src.Get(3, 0));
}

TEST(EngineStretch, ClippingDoesNotShiftTheMapping) {
    Bitmap src(13, 11), whole(29, 31), clipped(29, 31);
    Randomise(src, 5);
    whole.Fill({1, 2, 3});
    clipped.Fill({1, 2, 3});
    // The destination is 32 by 37 and sticks out of the 29 by 31 surface on the left, top and
    // bottom. Surface column 0 is therefore position 5 of the stretch and shows source column 11 *
    // 13 / 64 = 2, not 0.
    ASSERT_TRUE(Stretch(whole, src, {-5, -4, 27, 33}, {0, 0, 13, 11}, COLORONCOLOR));
    CLIPOBJ clip{};
    clip.iDComplexity = DC_RECT;
    clip.rclBounds = {3, 10, 20, 18};
    // Same rectangles, smaller clip: column 3 is still position 8 and takes source column 17 * 13
    // / 64 = 3. Were positions counted from the clip edge, the picture would move.
    ASSERT_TRUE(Stretch(clipped, src, {-5, -4, 27, 33}, {0, 0, 13, 11}, COLORONCOLOR, &clip));
    for (LONG y = 0; y < 31; ++y)
        for (LONG x = 0; x < 29; ++x) {
            const bool inside = x >= 3 && x < 20 && y >= 10 && y < 18;
            ASSERT_EQ(clipped.Get(x, y), inside ? whole.Get(x, y) : (Pixel{1, 2, 3}))
                << x << "," << y;
        }
    // A trivial clip object clips to the surface only.
    clip.iDComplexity = DC_TRIVIAL;
    // The clip object still holds its old bounds, so a match over the entire surface shows that
    // DC_TRIVIAL makes the engine ignore them.
    clipped.Fill({1, 2, 3});
    ASSERT_TRUE(Stretch(clipped, src, {-5, -4, 27, 33}, {0, 0, 13, 11}, COLORONCOLOR, &clip));
    for (LONG y = 0; y < 31; ++y)
        for (LONG x = 0; x < 29; ++x) ASSERT_EQ(clipped.Get(x, y), whole.Get(x, y));
}

TEST(EngineStretch, InvertedDestinationMirrors) {
    Bitmap src(6, 4), plain(6, 4), mirrored(6, 4);
    Randomise(src, 9);
    ASSERT_TRUE(Stretch(plain, src, {0, 0, 6, 4}, {0, 0, 6, 4}, COLORONCOLOR));
    // Left beyond right and top beyond bottom flip both axes. Destination column 0 becomes
    // position 6 - 1 - 0 = 5. The sizes are equal, but mirroring rules out the whole-row copy, so
    // this runs the pixel loop.
    ASSERT_TRUE(Stretch(mirrored, src, {6, 4, 0, 0}, {0, 0, 6, 4}, COLORONCOLOR));
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 6; ++x) EXPECT_EQ(mirrored.Get(x, y), src.Get(5 - x, 3 - y));
}

TEST(EngineStretch, BlendingModesCombineTheCoveredPixels) {
    Bitmap src(4, 2), dst(2, 1);
    src.Set(0, 0, {10, 100, 200});
    src.Set(1, 0, {20, 50, 0});
    src.Set(0, 1, {30, 60, 90});
    src.Set(1, 1, {41, 71, 255});
    // Noise in the destination keeps the black expected at (1, 0) from being just the zeroed bits
    // of a new bitmap.
    Randomise(dst, 2);
    for (LONG x = 2; x < 4; ++x)
        for (LONG y = 0; y < 2; ++y) src.Set(x, y, {0, 0, 0});
    // Four columns onto two and two rows onto one: each destination pixel covers a block of 2 by
    // 2, columns 0 and 1 for the first, 2 and 3 for the second.
    ASSERT_TRUE(Stretch(dst, src, {0, 0, 2, 1}, {0, 0, 4, 2}, HALFTONE));
    // Half the pixel count is added before dividing: (101 + 2) / 4 = 25 and (545 + 2) / 4 = 136.
    EXPECT_EQ(dst.Get(0, 0), (Pixel{25, 70, 136}));  // rounded means of 101/4, 281/4, 545/4
    ASSERT_TRUE(Stretch(dst, src, {0, 0, 2, 1}, {0, 0, 4, 2}, BLACKONWHITE));
    // The minimum is taken for each channel separately, so the result need not be a source pixel:
    // 10 comes from (0, 0), 50 and 0 from (1, 0).
    EXPECT_EQ(dst.Get(0, 0), (Pixel{10, 50, 0}));
    ASSERT_TRUE(Stretch(dst, src, {0, 0, 2, 1}, {0, 0, 4, 2}, WHITEONBLACK));
    EXPECT_EQ(dst.Get(0, 0), (Pixel{41, 100, 255}));
    EXPECT_EQ(dst.Get(1, 0), (Pixel{0, 0, 0}));
    // Enlarging in a blending mode repeats the pixel, as colour-on-colour does.
    Bitmap big(8, 4), nearest(8, 4);
    // When enlarging 4 to 8, position 0 covers the empty range 0 to 1 * 4 / 8 = 0, which the
    // engine widens to one pixel. Positions 0 and 1 thus both read column 0.
    Stretch(big, src, {0, 0, 8, 4}, {0, 0, 4, 2}, HALFTONE);
    Stretch(nearest, src, {0, 0, 8, 4}, {0, 0, 4, 2}, COLORONCOLOR);
    for (LONG y = 0; y < 4; ++y)
        for (LONG x = 0; x < 8; ++x) EXPECT_EQ(big.Get(x, y), nearest.Get(x, y));
}

TEST(EngineStretch, ThirtyTwoBitSourcesGiveTheirColorBytes) {
    Bitmap src(3, 2, BMF_32BPP), dst(3, 2);
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 3; ++x) {
            BYTE* p = src.At(x, y);
            p[0] = BYTE(x);
            p[1] = BYTE(y);
            p[2] = BYTE(x + y + 7);
            // A marker in the unused byte. The engine's four-byte moves carry it into the
            // destination, where the next pixel must overwrite it; the last pixel of a row moves
            // three bytes only.
            p[3] = 0xEE;
        }
    ASSERT_TRUE(Stretch(dst, src, {0, 0, 3, 2}, {0, 0, 3, 2}, COLORONCOLOR));
    for (LONG y = 0; y < 2; ++y)
        for (LONG x = 0; x < 3; ++x)
            EXPECT_EQ(dst.Get(x, y), (Pixel{BYTE(x), BYTE(y), BYTE(x + y + 7)}));
}

TEST(EngineStretch, RefusesWhatItCannotDo) {
    Bitmap src(4, 4), dst(4, 4), mask(4, 4);
    RECTL d{0, 0, 4, 4};
    struct Case {
        RECTL s;
        SURFOBJ* mask;
        FLONG xlate;
        ULONG mode;
    };
    // In order: source past the right edge, source left of the bitmap, empty source, a mask, a
    // translation that is not trivial, and the modes just below and just above the accepted range.
    for (const Case& c :
         {Case{{0, 0, 5, 4}, nullptr, XO_TRIVIAL, COLORONCOLOR},
          Case{{-1, 0, 4, 4}, nullptr, XO_TRIVIAL, COLORONCOLOR},
          Case{{2, 0, 2, 4}, nullptr, XO_TRIVIAL, COLORONCOLOR},
          Case{{0, 0, 4, 4}, mask.so, XO_TRIVIAL, COLORONCOLOR},
          Case{{0, 0, 4, 4}, nullptr, XO_TABLE, COLORONCOLOR},
          Case{{0, 0, 4, 4}, nullptr, XO_TRIVIAL, 0}, Case{{0, 0, 4, 4}, nullptr, XO_TRIVIAL, 5}}) {
        XLATEOBJ xlate{};
        xlate.flXlate = c.xlate;
        RECTL s = c.s;
        // Cleared first, so that the error read afterwards must come from this call.
        SetLastError(0);
        EXPECT_FALSE(EngStretchBlt(dst.so, src.so, c.mask, nullptr, &xlate, nullptr, nullptr, &d,
                                   &s, nullptr, c.mode));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // A destination wider than any surface could be is refused before its size is used.
    RECTL huge{-2147483647, 0, 2147483647, 4}, s{0, 0, 4, 4};
    SetLastError(0);
    // The width is 4294967294, more than a 32-bit LONG holds. The engine takes the difference in
    // 64 bits and compares it with its limit of 2^28 before using it.
    EXPECT_FALSE(EngStretchBlt(dst.so, src.so, nullptr, nullptr, nullptr, nullptr, nullptr, &huge,
                               &s, nullptr, COLORONCOLOR));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // An empty or fully clipped destination draws nothing and succeeds.
    EXPECT_TRUE(Stretch(dst, src, {2, 2, 2, 4}, {0, 0, 4, 4}, COLORONCOLOR));
    // The clipped columns would run from 10 to 4, so the engine returns before it touches a pixel.
    EXPECT_TRUE(Stretch(dst, src, {10, 10, 20, 20}, {0, 0, 4, 4}, COLORONCOLOR));
}

}  // namespace
