// Bitmaps, surfaces, palettes, devices and text conversion of the engine stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/engine.h"
#include "platform/error.h"
#include "platform/services/engine_service.h"

namespace {

TEST(EngineSurface, BottomUpBitmapStartsAtItsLastRow) {
    // Counts are compared with the value at the start, so surfaces alive elsewhere in the process
    // do not matter.
    const std::size_t before = luma::engine::LiveSurfaceCount();
    HBITMAP bitmap = EngCreateBitmap(SIZEL{5, 3}, 16, BMF_24BPP, 0, nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(luma::engine::LiveSurfaceCount(), before + 1);
    SURFOBJ* so = EngLockSurface(SurfaceOf(bitmap));
    ASSERT_NE(so, nullptr);
    EXPECT_EQ(so->sizlBitmap.cx, 5);
    EXPECT_EQ(so->sizlBitmap.cy, 3);
    EXPECT_EQ(so->cjBits, 48u);
    // Without BMF_TOPDOWN the rows lie last to first. Three rows of 16 bytes make 48; the top row
    // starts at 2 * 16 = 32, and each step down goes back 16.
    EXPECT_EQ(so->lDelta, -16);
    EXPECT_EQ(static_cast<BYTE*>(so->pvScan0), static_cast<BYTE*>(so->pvBits) + 32);
    EXPECT_EQ(so->iBitmapFormat, BMF_24BPP);
    EXPECT_EQ(so->fjBitmap & BMF_TOPDOWN, 0);
    EXPECT_EQ(so->hsurf, SurfaceOf(bitmap));
    const auto* bits = static_cast<const BYTE*>(so->pvBits);
    // The engine allocated these bits itself, since no memory was passed, and hands them out
    // zeroed.
    EXPECT_TRUE(std::all_of(bits, bits + so->cjBits, [](BYTE b) { return b == 0; }));
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(SurfaceOf(bitmap)));
    EXPECT_EQ(luma::engine::LiveSurfaceCount(), before);
}

TEST(EngineSurface, StrideDefaultsToRowsPaddedToFourBytes) {
    struct Case {
        LONG width;
        ULONG format;
        LONG expectedStride;
    };
    // One 24-bit pixel takes 3 bytes and is padded to 4, five take 15 and become 16. The widths
    // 1892 and 1112 give 5676 and 3336, already multiples of four, and must get no extra padding.
    for (const Case& c :
         {Case{1, BMF_24BPP, 4}, Case{5, BMF_24BPP, 16}, Case{1892, BMF_24BPP, 5676},
          Case{1112, BMF_24BPP, 3336}, Case{3, BMF_32BPP, 12}}) {
        HBITMAP bitmap = EngCreateBitmap(SIZEL{c.width, 2}, 0, c.format, BMF_TOPDOWN, nullptr);
        ASSERT_NE(bitmap, nullptr) << c.width;
        SURFOBJ* so = EngLockSurface(SurfaceOf(bitmap));
        EXPECT_EQ(so->lDelta, c.expectedStride) << c.width;
        EXPECT_EQ(so->pvScan0, so->pvBits);
        EXPECT_EQ(so->fjBitmap & BMF_TOPDOWN, BMF_TOPDOWN);
        EngUnlockSurface(so);
        EngDeleteSurface(SurfaceOf(bitmap));
    }
}

TEST(EngineSurface, CallerMemoryIsUsedAndNotFreed) {
    // Two rows of 8 bytes: 6 for two pixels and 2 of padding. The vector must outlive the bitmap,
    // which draws into it directly.
    std::vector<BYTE> bits(2 * 8, 0x5A);
    HBITMAP bitmap = EngCreateBitmap(SIZEL{2, 2}, 8, BMF_24BPP, BMF_TOPDOWN, bits.data());
    ASSERT_NE(bitmap, nullptr);
    SURFOBJ* so = EngLockSurface(SurfaceOf(bitmap));
    EXPECT_EQ(so->pvBits, bits.data());
    EXPECT_FALSE(luma::engine::QuerySurface(SurfaceOf(bitmap))->ownsBits);
    EngUnlockSurface(so);
    EXPECT_TRUE(EngDeleteSurface(SurfaceOf(bitmap)));
    // The memory is still the caller's after the surface is gone; the vector frees it later, so
    // the engine must not.
    EXPECT_EQ(bits[0], 0x5A);
}

TEST(EngineSurface, RefusesBadBitmapsAndHandles) {
    struct Case {
        SIZEL size;
        LONG stride;
        ULONG format;
    };
    // Zero width, negative height, a stride of 11 where four pixels need 12, an unsupported depth,
    // a negative stride (row order is chosen by the flag instead), and a size whose 70000 * 70000
    // * 4 bytes exceed the 32-bit cjBits.
    for (const Case& c : {Case{{0, 4}, 0, BMF_24BPP}, Case{{4, -1}, 0, BMF_24BPP},
                          Case{{4, 4}, 11, BMF_24BPP}, Case{{4, 4}, 0, BMF_8BPP},
                          Case{{4, 4}, -12, BMF_24BPP}, Case{{70000, 70000}, 0, BMF_32BPP}}) {
        SetLastError(0);
        EXPECT_EQ(EngCreateBitmap(c.size, c.stride, c.format, 0, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    HBITMAP bitmap = EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, 0, nullptr);
    ASSERT_TRUE(EngDeleteSurface(SurfaceOf(bitmap)));
    // The released handle must be refused by lookup and not followed. Create no bitmap between
    // these calls: handles are object addresses, and a new surface could receive the same one.
    EXPECT_FALSE(EngDeleteSurface(SurfaceOf(bitmap)));
    EXPECT_EQ(EngLockSurface(SurfaceOf(bitmap)), nullptr);
    EXPECT_FALSE(EngMarkBandingSurface(SurfaceOf(bitmap)));
}

TEST(EngineSurface, FailureSeamMakesCreationFail) {
    luma::engine::FailBitmapCreation(true);
    SetLastError(0);
    EXPECT_EQ(EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    // The switch is process-wide and stays on until cleared, so leaving it set would make later
    // tests fail. The creation below shows that it is really off.
    luma::engine::FailBitmapCreation(false);
    HBITMAP bitmap = EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, 0, nullptr);
    EXPECT_NE(bitmap, nullptr);
    EngDeleteSurface(SurfaceOf(bitmap));
}

TEST(EngineSurface, AssociationCarriesTheDeviceInstanceAndHooks) {
    int instance = 0;
    // The address only serves as a recognisable value that must come back unchanged in dhpdev.
    DHPDEV pdev = reinterpret_cast<DHPDEV>(&instance);
    HDEV hdev = luma::engine::CreateDevice(pdev);
    HBITMAP bitmap = EngCreateBitmap(SIZEL{8, 8}, 0, BMF_24BPP, 0, nullptr);
    HSURF hsurf = SurfaceOf(bitmap);
    EXPECT_TRUE(EngAssociateSurface(hsurf, hdev, HOOK_STRETCHBLT));
    EXPECT_TRUE(EngMarkBandingSurface(hsurf));
    auto state = luma::engine::QuerySurface(hsurf);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->hooks, HOOK_STRETCHBLT);
    EXPECT_TRUE(state->banding);
    EXPECT_EQ(state->hdev, hdev);
    SURFOBJ* so = EngLockSurface(hsurf);
    EXPECT_EQ(so->dhpdev, pdev);
    EXPECT_EQ(so->hdev, hdev);
    EngUnlockSurface(so);

    // An address that CreateDevice did not return: the engine looks it up among its live devices
    // and refuses it.
    HDEV stranger = reinterpret_cast<HDEV>(&instance);
    SetLastError(0);
    EXPECT_FALSE(EngAssociateSurface(hsurf, stranger, HOOK_STRETCHBLT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // The surface goes before the device it is associated with.
    EngDeleteSurface(hsurf);
    EXPECT_TRUE(luma::engine::DeleteDevice(hdev));
    EXPECT_FALSE(luma::engine::DeleteDevice(hdev));
}

TEST(EnginePalette, BgrPaletteWithoutColorsAndItsRelease) {
    const std::size_t before = luma::engine::LivePaletteCount();
    // A BGR palette describes a colour layout and needs no entries, whereas the indexed mode below
    // is refused without them.
    HPALETTE palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(luma::engine::QueryPalette(palette)->mode, PAL_BGR);
    EXPECT_EQ(luma::engine::LivePaletteCount(), before + 1);
    EXPECT_TRUE(EngDeletePalette(palette));
    EXPECT_FALSE(EngDeletePalette(palette));
    EXPECT_EQ(luma::engine::LivePaletteCount(), before);

    ULONG colors[2] = {0x000000, 0xFFFFFF};
    palette = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(luma::engine::QueryPalette(palette)->colors, (std::vector<ULONG>{0, 0xFFFFFF}));
    EngDeletePalette(palette);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);

    // Palettes have a failure switch of their own, separate from the one for bitmaps, and it too
    // must be turned off again.
    luma::engine::FailPaletteCreation(true);
    EXPECT_EQ(EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0), nullptr);
    luma::engine::FailPaletteCreation(false);
}

TEST(EngineText, UnicodeToCodePageWithinTheLimit) {
    struct Case {
        std::u16string text;
        ULONG limit;
        std::string expected;
    };
    // Plain ASCII; a text cut at the limit; characters the code page holds at 0xE9 and 0x80; two
    // it lacks, each becoming one question mark; and an embedded zero, which must not end the
    // conversion. The strings with the zero need an explicit length, or they would stop at it.
    for (const Case& c :
         {Case{u"Parallel", 32, "Parallel"}, Case{u"LUMETRA         ", 8, "LUMETRA "},
          Case{u"caf\u00E9 \u20AC", 32, "caf\xE9 \x80"}, Case{u"\u65E5\u672C", 32, "??"},
          Case{std::u16string(u"ab\0c", 4), 32, std::string("ab\0c", 4)}}) {
        char out[40];
        // A known filler makes a byte written past the end visible, and 999 shows whether the
        // count is set at all.
        std::memset(out, 0x7E, sizeof out);
        ULONG written = 999;
        std::u16string text = c.text;
        // The input length is in bytes, two for each UTF-16 unit, while the limit and the result
        // count output bytes: "Parallel" goes in as 16 and comes out as 8.
        EngUnicodeToMultiByteN(out, c.limit, &written, text.data(),
                               static_cast<ULONG>(text.size() * 2));
        EXPECT_EQ(written, c.expected.size());
        EXPECT_EQ(std::string(out, written), c.expected);
        // The conversion adds no terminating zero, so callers must use the count.
        EXPECT_EQ(out[written], 0x7E) << "no byte past the count";
    }
}

}  // namespace
