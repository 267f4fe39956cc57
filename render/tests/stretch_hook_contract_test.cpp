// The hooked stretched blit: on the plug-in's surface every call is carried
// out colour-on-colour by the engine; elsewhere the caller's mode stands.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine.h"
#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

// A 4 x 2 source halved onto 2 x 1: blending and picking give different dots.
struct Scene {
    // The surface is laid over the image's own pixel buffer, so source has to be filled and stay
    // alive for as long as src is in use.
    Scene() {
        source = luma::host::MakeImage(4, 2);
        const BYTE values[8][3] = {{10, 100, 200}, {20, 50, 0},   {200, 0, 9}, {1, 2, 3},
                                   {30, 60, 90},   {41, 71, 255}, {5, 5, 5},   {250, 250, 250}};
        // Index i runs along the rows: i = 5 lands at column 1, row 1, so the left 2 x 2 block
        // starts its dots with 10, 20, 30 and 41.
        for (int i = 0; i < 8; ++i) std::memcpy(source.Pixel(i % 4, i / 4), values[i], 3);
        bitmap = EngCreateBitmap(SIZEL{4, 2}, static_cast<LONG>(source.stride), BMF_24BPP,
                                 BMF_TOPDOWN, source.bgr.data());
        src = EngLockSurface(SurfaceOf(bitmap));
    }
    // The lock is given back before the surface is deleted, and both happen before the member
    // source frees the pixels beneath them.
    ~Scene() {
        EngUnlockSurface(src);
        EngDeleteSurface(SurfaceOf(bitmap));
    }
    luma::host::Image source;
    HBITMAP bitmap;
    SURFOBJ* src;
};

TEST(StretchHook, EveryModeBecomesColorOnColorOnThePluginsSurface) {
    TestPrinter printer(kBlockModel);
    luma::host::DeviceContext dc(Plugin(), printer.Handle(), nullptr);
    auto hook = Plugin().Hook<DrvStretchBltProc>(INDEX_DrvStretchBlt);
    Scene scene;
    // What the engine itself draws colour-on-colour, on a plain bitmap.
    HBITMAP plain = EngCreateBitmap(SIZEL{2, 1}, 0, BMF_24BPP, 0, nullptr);
    SURFOBJ* reference = EngLockSurface(SurfaceOf(plain));
    RECTL dest{0, 0, 2, 1}, from{0, 0, 4, 2};
    // The reference comes straight from the engine and not through the hook, so a fault in the
    // hook cannot shift both sides of the comparison.
    ASSERT_TRUE(EngStretchBlt(reference, scene.src, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &dest, &from, nullptr, COLORONCOLOR));
    const BYTE* expected = static_cast<const BYTE*>(reference->pvScan0);

    for (ULONG mode : {HALFTONE, BLACKONWHITE, WHITEONBLACK, COLORONCOLOR}) {
        SURFOBJ* surface = dc.Surface();
        // Refilling with 0xFF before each mode keeps the dots of the previous pass from satisfying
        // the comparison when a call draws nothing.
        std::memset(surface->pvBits, 0xFF, surface->cjBits);
        ASSERT_TRUE(hook(surface, scene.src, nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                         &from, nullptr, mode))
            << mode;
        // Six bytes are the whole result: one row of two 3-byte dots.
        EXPECT_EQ(std::memcmp(surface->pvScan0, expected, 6), 0)
            << "mode " << mode << " was carried out as 3";
    }
    // Elsewhere the hook leaves the mode alone: halftone blends.
    HBITMAP other = EngCreateBitmap(SIZEL{2, 1}, 0, BMF_24BPP, 0, nullptr);
    SURFOBJ* elsewhere = EngLockSurface(SurfaceOf(other));
    ASSERT_TRUE(hook(elsewhere, scene.src, nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                     &from, nullptr, HALFTONE));
    // The first byte averages to 101 / 4 = 25.25, stored as 25, which is none of the four source
    // values, so a picked dot cannot pass for a blended one.
    const BYTE* blended = static_cast<const BYTE*>(elsewhere->pvScan0);
    EXPECT_EQ(blended[0], 25);  // the mean of 10, 20, 30, 41
    EXPECT_NE(std::memcmp(blended, expected, 6), 0);
    EngUnlockSurface(elsewhere);
    EngDeleteSurface(SurfaceOf(other));
    EngUnlockSurface(reference);
    EngDeleteSurface(SurfaceOf(plain));
}

TEST(StretchHook, TheEnginesResultIsTheHooksResult) {
    TestPrinter printer(kScsiModel);
    luma::host::DeviceContext dc(Plugin(), printer.Handle(), nullptr);
    auto hook = Plugin().Hook<DrvStretchBltProc>(INDEX_DrvStretchBlt);
    Scene scene;
    // The two source rectangles differ in the right edge alone: outside ends at 5 on a bitmap 4
    // wide. The engine refuses that, and the hook has to hand the refusal back.
    RECTL dest{0, 0, 2, 1}, outside{0, 0, 5, 2}, from{0, 0, 4, 2};
    EXPECT_TRUE(hook(dc.Surface(), scene.src, nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                     &from, nullptr, 4));
    EXPECT_FALSE(hook(dc.Surface(), scene.src, nullptr, nullptr, nullptr, nullptr, nullptr, &dest,
                      &outside, nullptr, 4));
}

}  // namespace
}  // namespace luma::render::testing
