#include "pdf_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "print_scaling.h"

namespace luma::app {
namespace {

const std::filesystem::path kA4 = std::filesystem::path(LUMA_APP_TEST_DIR) / "document-a4.pdf";

// The box around the dark (or red) pixels: left, top, right, bottom (exclusive).
RECTL Ink(const luma::host::Image& image, bool red = false) {
    RECTL box{static_cast<LONG>(image.width), static_cast<LONG>(image.height), -1, -1};
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            const bool counts =
                red ? p[2] > 192 && p[1] < 96 && p[0] < 96 : p[0] + p[1] + p[2] < 3 * 128;
            if (!counts) continue;
            box.left = std::min<LONG>(box.left, x), box.right = std::max<LONG>(box.right, x + 1);
            box.top = std::min<LONG>(box.top, y), box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    return box;
}

TEST(PdfPages, AnA4PageFitsWholeOnThePaperAtTheSizeItsPlacementGives) {
    PdfPages pdf(kA4);
    ASSERT_EQ(pdf.Count(), 1);
    const SIZEL a4 = pdf.Size(0, 304);
    EXPECT_EQ(a4.cx, 2513);  // 595.28 pt at 304 dpi
    EXPECT_EQ(a4.cy, 3555);
    const RECTL area{36, 36, 1075, 1553};
    const auto placed = PlaceInArea(a4.cx, a4.cy, area, Placing::Fit);
    const luma::host::Image sheet = pdf.Render(0, 304, placed, 1111, 1589);
    ASSERT_EQ(sheet.width, 1111);
    ASSERT_EQ(sheet.height, 1589);
    // The frame along the page's edges: the ink box is the placed page.
    const RECTL ink = Ink(sheet);
    EXPECT_NEAR(ink.left, placed.dest.left, 2);
    EXPECT_NEAR(ink.right, placed.dest.right, 2);
    EXPECT_NEAR(ink.top, placed.dest.top, 2);
    EXPECT_NEAR(ink.bottom, placed.dest.bottom, 2);
    // Outside the placed page the paper stays white; the red inch square
    // (100 pt from the page's left and bottom) is red, in the sheet's blue,
    // green, red order.
    EXPECT_EQ(sheet.Pixel(10, 10)[0], 255);
    const double scale = static_cast<double>(placed.dest.right - placed.dest.left) / a4.cx;
    const std::uint8_t* red =
        sheet.Pixel(placed.dest.left + static_cast<long>(136 * 304 / 72 * scale),
                    placed.dest.bottom - static_cast<long>(136 * 304 / 72 * scale));
    EXPECT_EQ(red[0], 0);
    EXPECT_EQ(red[1], 0);
    EXPECT_EQ(red[2], 255);
}

TEST(PdfPages, UnscaledIs304DotsAnInch) {
    PdfPages pdf(kA4);
    const SIZEL a4 = pdf.Size(0, 304);
    const RECTL page{0, 0, 1892, 2790};
    const auto placed = PlaceInArea(a4.cx, a4.cy, page, Placing::None);
    const RECTL red = Ink(pdf.Render(0, 304, placed, 1892, 2790), true);
    // The red square of an inch is 304 dots a side.
    EXPECT_NEAR(red.right - red.left, 304, 2);
    EXPECT_NEAR(red.bottom - red.top, 304, 2);
}

TEST(PdfPages, ADamagedOrForeignFileIsOneClearError) {
    std::ifstream in(kA4, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto dir = std::filesystem::temp_directory_path();
    struct Case {
        const char* name;
        std::vector<char> bytes;
    } cases[] = {
        {"cut.pdf", std::vector<char>(bytes.begin(), bytes.begin() + 40)},
        {"photo.pdf", std::vector<char>{'\xff', '\xd8', '\xff', '\xe0', 0, 0x10}},
        {"empty.pdf", {}},
    };
    for (const Case& c : cases) {
        const auto file = dir / (std::to_string(::getpid()) + c.name);
        std::ofstream(file, std::ios::binary)
            .write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
        EXPECT_THROW(PdfPages pdf(file), PdfError) << c.name;
        std::filesystem::remove(file);
    }
}

}  // namespace
}  // namespace luma::app
