// Photos stored sideways or mirrored, with their EXIF orientation, read
// upright.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "error/error.h"
#include "host/core/exif_orientation.h"
#include "host/core/photo_input.h"
#include "tests/support/photo_files.h"

namespace luma::host::testing {
namespace {

enum Corner { TL, TR, BL, BR };
using Rgb = std::array<std::uint8_t, 3>;
const Rgb kColor[4] = {{220, 30, 30}, {30, 200, 40}, {40, 50, 210}, {230, 220, 40}};

// The picture as meant to be seen: 64 x 48, each quarter one colour.
constexpr long kWidth = 64, kHeight = 48;

void Paint(Image& image, const Corner corners[4]) {
    for (long y = 0; y < image.height; ++y)
        for (long x = 0; x < image.width; ++x) {
            const int quarter = (y >= image.height / 2 ? 2 : 0) + (x >= image.width / 2 ? 1 : 0);
            const Rgb& c = kColor[corners[quarter]];
            std::uint8_t* p = image.Pixel(x, y);
            p[0] = c[2], p[1] = c[1], p[2] = c[0];
        }
}

// For each orientation, which corner of the upright picture each stored
// corner (top left, top right, bottom left, bottom right) shows, as the tag
// is defined: the stored first row is the picture's top (1, 2), bottom
// (3, 4), left (5, 8) or right (6, 7) side, the stored first column its
// left (1, 4), right (2, 3), top (5, 6) or bottom (7, 8) side.
struct OrientationCase {
    int orientation;
    Corner stored[4];
};
const OrientationCase kOrientations[] = {
    {1, {TL, TR, BL, BR}}, {2, {TR, TL, BR, BL}}, {3, {BR, BL, TR, TL}}, {4, {BL, BR, TL, TR}},
    {5, {TL, BL, TR, BR}}, {6, {TR, BR, TL, BL}}, {7, {BR, TR, BL, TL}}, {8, {BL, TL, BR, TR}},
};

Image Stored(const OrientationCase& c) {
    const bool sideways = c.orientation >= 5;
    Image image = MakeImage(sideways ? kHeight : kWidth, sideways ? kWidth : kHeight);
    Paint(image, c.stored);
    return image;
}

Image UprightPicture() {
    Image image = MakeImage(kWidth, kHeight);
    const Corner corners[4] = {TL, TR, BL, BR};
    Paint(image, corners);
    return image;
}

TEST(PhotoOrientation, EachOrientationOfAPngReadsUprightToThePixel) {
    TestFolder folder;
    const Image upright = UprightPicture();
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const auto path = folder.path / ("o" + std::to_string(c.orientation) + ".png");
        WriteFile(path, PngFile(Stored(c), {ExifWithOrientation(c.orientation), {}, {}}));
        const Photo photo = ReadPhoto(path, {});
        EXPECT_EQ(photo.exifOrientation, c.orientation);
        ASSERT_EQ(photo.image.width, kWidth);
        ASSERT_EQ(photo.image.height, kHeight);
        long differing = 0;
        for (long y = 0; y < kHeight; ++y)
            for (long x = 0; x < kWidth; ++x)
                if (std::memcmp(photo.image.Pixel(x, y), upright.Pixel(x, y), 3) != 0) ++differing;
        EXPECT_EQ(differing, 0);
    }
}

TEST(PhotoOrientation, EachOrientationOfAJpegReadsUpright) {
    TestFolder folder;
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const auto path = folder.path / ("o" + std::to_string(c.orientation) + ".jpg");
        WriteFile(path, JpegFile(Stored(c), {ExifWithOrientation(c.orientation), {}, {}}));
        const Photo photo = ReadPhoto(path, {});
        EXPECT_EQ(photo.exifOrientation, c.orientation);
        ASSERT_EQ(photo.image.width, kWidth);
        ASSERT_EQ(photo.image.height, kHeight);
        // The middle of each quarter, away from the compression's blurred edges.
        const long xs[2] = {kWidth / 4, kWidth * 3 / 4}, ys[2] = {kHeight / 4, kHeight * 3 / 4};
        for (int quarter = 0; quarter < 4; ++quarter) {
            const std::uint8_t* p = photo.image.Pixel(xs[quarter & 1], ys[quarter >> 1]);
            const Rgb& want = kColor[quarter];
            EXPECT_NEAR(p[2], want[0], 6) << "quarter " << quarter;
            EXPECT_NEAR(p[1], want[1], 6) << "quarter " << quarter;
            EXPECT_NEAR(p[0], want[2], 6) << "quarter " << quarter;
        }
    }
}

// Read in two steps, a photo's size is the upright one before its pixels
// are taken, and the pixels are those ReadPhoto gives.
TEST(PhotoOrientation, APhotoReadInTwoStepsKnowsItsUprightSizeFromTheHeader) {
    TestFolder folder;
    for (const auto& c : kOrientations) {
        SCOPED_TRACE(c.orientation);
        const auto path = folder.path / ("o" + std::to_string(c.orientation) + ".jpg");
        WriteFile(path, JpegFile(Stored(c), {ExifWithOrientation(c.orientation), {}, {}}));
        PhotoReading reading(path, {});
        EXPECT_EQ(reading.UprightWidth(), kWidth);
        EXPECT_EQ(reading.UprightHeight(), kHeight);
        const Photo taken = reading.Take();
        const Photo read = ReadPhoto(path, {});
        EXPECT_EQ(taken.exifOrientation, c.orientation);
        ASSERT_EQ(taken.image.width, read.image.width);
        ASSERT_EQ(taken.image.height, read.image.height);
        EXPECT_EQ(std::memcmp(taken.image.bgr.data(), read.image.bgr.data(), read.image.bgr.size()),
                  0);
    }
}

// What the header shows fails at once; what only the pixels show, when they
// are taken; a reading never taken is waited for, not left running.
TEST(PhotoOrientation, APhotoReadInTwoStepsFailsWhereItsFaultShows) {
    TestFolder folder;
    const auto junk = folder.path / "junk.jpg";
    WriteFile(junk, Bytes{0xFF, 0xD8, 0xFF, 0x00, 0x01});
    EXPECT_THROW(PhotoReading(junk, {}), Error);
    Bytes cut = JpegFile(UprightPicture(), {});
    const auto damaged = folder.path / "damaged.jpg";
    // Into the pixels' data, past the header.
    cut.resize(cut.size() - 80);
    WriteFile(damaged, cut);
    PhotoReading reading(damaged, {});
    EXPECT_EQ(reading.UprightWidth(), kWidth);
    EXPECT_NE(reading.Take().warning.find("damaged"), std::string::npos);
    PhotoReading(damaged, {});
}

TEST(PhotoOrientation, BlocksWithoutAUsableOrientationLeaveThePhotoAsStored) {
    Bytes bad = ExifWithOrientation(9);
    Bytes cut = ExifWithOrientation(6);
    cut.resize(cut.size() / 2);
    Bytes junk(40, 0xA5);
    const struct {
        const char* what;
        Bytes block;
    } cases[] = {{"no block", {}}, {"value 9", bad}, {"cut short", cut}, {"no TIFF block", junk}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExifOrientationOf(c.block), 1);
    }
    EXPECT_EQ(ExifOrientationOf(ExifWithOrientation(6)), 6);
}

TEST(PhotoOrientation, APhotoTurnedForTheOtherPageTurnsBackWithTheOppositeTurn) {
    const Image upright = UprightPicture();
    const Image onPortrait = TurnedForPage(upright, false);
    ASSERT_EQ(onPortrait.width, kHeight);
    ASSERT_EQ(onPortrait.height, kWidth);
    // A wide photo on an upright page: its top lies along the page's left edge.
    EXPECT_EQ(onPortrait.Pixel(0, onPortrait.height - 1)[2], kColor[TL][0]);
    EXPECT_EQ(onPortrait.Pixel(0, 0)[2], kColor[TR][0]);
    const Image back = TurnedForPage(onPortrait, true);
    ASSERT_EQ(back.width, kWidth);
    EXPECT_EQ(std::memcmp(back.bgr.data(), upright.bgr.data(), upright.bgr.size()), 0);
}

}  // namespace
}  // namespace luma::host::testing
