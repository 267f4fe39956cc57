/*
 * Checks WritePng through real files: a Canvas is written to disk, decoded again by ReadPng with
 * libpng's simplified API, and compared with what was drawn. The fixture gives each test its own
 * temporary folder, emptied before the test and removed after it, so the existence checks see only
 * what that test left. The failure tests look at the returned flag, the error text and the disk,
 * including the partial file named after the target plus ".part".
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/canvas.h"

namespace luma::gdi {
namespace {

namespace fs = std::filesystem;

// Reads an 8-bit RGB PNG back with libpng.
bool ReadPng(const std::string& path, Canvas* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&image, file) != 0;
    if (ok) {
        // The header has been read by now, so width and height are known. Asking for RGB makes
        // libpng convert whatever is stored to three bytes a pixel.
        image.format = PNG_FORMAT_RGB;
        *out = Canvas(static_cast<int>(image.width), static_cast<int>(image.height));
        // A row stride of 0 means packed rows, so a 7 x 5 picture fills 7 * 5 * 3 = 105 bytes.
        ok = png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr) != 0;
    }
    png_image_free(&image);
    std::fclose(file);
    return ok;
}

class PngTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("luma-png-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that ended before TearDown may have left.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PngTest, RoundTripKeepsEveryPixel) {
    Canvas canvas(7, 5, RGB(1, 2, 3));
    // Red follows x and green follows y, so swapped axes or channels would show. The largest
    // values, 180 and 200, fit in a BYTE.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            canvas.SetPixel(x, y, RGB(static_cast<BYTE>(x * 30), static_cast<BYTE>(y * 50), 200));
    const std::string path = (dir_ / "shot.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(canvas, path, &error)) << error;
    Canvas back;
    ASSERT_TRUE(ReadPng(path, &back));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 5);
    EXPECT_EQ(back.rgb, canvas.rgb);
    EXPECT_FALSE(fs::exists(path + ".part"));
}

TEST_F(PngTest, ReplacesAnOlderPicture) {
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(WritePng(Canvas(3, 3, RGB(255, 0, 0)), path, nullptr));
    ASSERT_TRUE(WritePng(Canvas(4, 2, RGB(0, 0, 255)), path, nullptr));
    Canvas back;
    ASSERT_TRUE(ReadPng(path, &back));
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.Pixel(3, 1), RGB(0, 0, 255));
}

TEST_F(PngTest, FailuresAreOneLineAndLeaveNothingBehind) {
    std::string error;
    const std::string missing = (dir_ / "no-such-folder" / "shot.png").string();
    EXPECT_FALSE(WritePng(Canvas(2, 2), missing, &error));
    EXPECT_NE(error.find(missing), std::string::npos);
    EXPECT_EQ(error.find('\n'), std::string::npos);

    EXPECT_FALSE(WritePng(Canvas(), (dir_ / "empty.png").string(), &error));
    EXPECT_NE(error.find("empty"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir_ / "empty.png"));

    // A folder in the way: the rename fails, the folder stays, no partial file is left.
    fs::create_directories(dir_ / "taken.png" / "inside");
    EXPECT_FALSE(WritePng(Canvas(2, 2), (dir_ / "taken.png").string(), &error));
    EXPECT_TRUE(fs::is_directory(dir_ / "taken.png" / "inside"));
    EXPECT_FALSE(fs::exists(dir_ / "taken.png.part"));
}

TEST_F(PngTest, FullDeviceIsReported) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // Writes into /dev/full fail; the picture is not claimed written.
    std::string error;
    // The link stands under the partial file's name, so the picture's bytes go to a device on
    // which writes fail.
    const fs::path link = dir_ / "full.png.part";
    fs::create_symlink("/dev/full", link);
    EXPECT_FALSE(WritePng(Canvas(64, 64), (dir_ / "full.png").string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir_ / "full.png"));
}

}  // namespace
}  // namespace luma::gdi
