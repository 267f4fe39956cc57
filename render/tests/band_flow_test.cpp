// The band flow on pages no shipped paper has: a page lower than one band,
// and a page whose height is a whole number of bands.
#include <gtest/gtest.h>

#include <cstring>

#include "capture_output.h"
#include "platform/engine.h"
#include "platform/services/spooler_service.h"
#include "render/hooks.h"
#include "tests/support/render_fixture.h"

namespace luma::render::testing {
namespace {

struct OddPage {
    OddPage(LONG width, LONG height, LONG bandRows) : printer(kBlockModel) {
        d = MakeInstance(1, width, height, 0, 0);
        d.printer = printer.Handle();
        bitmap = EngCreateBitmap(SIZEL{width, bandRows}, 0, BMF_24BPP, 0, nullptr);
        surface = EngLockSurface(SurfaceOf(bitmap));
        surface->dhpdev = HandleOf(&d);
    }
    ~OddPage() {
        EngUnlockSurface(surface);
        EngDeleteSurface(SurfaceOf(bitmap));
    }
    std::vector<LONG> Bands(std::size_t& written) {
        printer.StartJob();
        std::vector<LONG> ys;
        EXPECT_TRUE(DrvStartDoc(surface, nullptr, 0));
        POINTL origin{};
        EXPECT_TRUE(DrvStartBanding(surface, &origin));
        while (origin.y != -1) {
            ys.push_back(origin.y);
            ys.push_back(d.bandHeight);
            EXPECT_TRUE(DrvNextBand(surface, &origin));
        }
        EXPECT_EQ(origin.x, -1);
        EXPECT_TRUE(DrvSendPage(surface));
        EXPECT_TRUE(DrvEndDoc(surface, 0));
        written = printer.EndJob().size();
        return ys;
    }
    TestPrinter printer;
    DeviceInstance d;
    HBITMAP bitmap;
    SURFOBJ* surface;
};

// 64 zeros, ZC, three W blocks with their pages, G (the tables are missing
// here, so the page start ends after it), then P and 512 zero bytes.
constexpr std::size_t kPageFrame = 64 * 9 + 64 * 9;

TEST(BandFlow, APageLowerThanOneBandIsOneBandAtTheTop) {
    OddPage page(64, 100, 312);
    std::size_t written = 0;
    EXPECT_EQ(page.Bands(written), (std::vector<LONG>{0, 100}));
    EXPECT_EQ(written, kPageFrame + 64 + 64 * 100 * 3);
}

TEST(BandFlow, APageOfWholeBandsStartsWithAFullBand) {
    OddPage page(64, 624, 312);
    std::size_t written = 0;
    EXPECT_EQ(page.Bands(written), (std::vector<LONG>{312, 312, 0, 312}));
    EXPECT_EQ(written, kPageFrame + 2 * (64 + 64 * 312 * 3));
}

}  // namespace
}  // namespace luma::render::testing
