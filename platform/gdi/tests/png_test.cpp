/*
 * Checks that a canvas written by WritePng comes back from libpng pixel for pixel, and that a
 * failed write yields a one-line message and leaves the folder as it was. The fixture gives each
 * test its own scratch folder, created before the body runs and removed after it. Entries() counts
 * what lies directly in that folder, so a forgotten temporary shows up as one entry too many.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "platform/canvas.h"

namespace luma::gdi {
namespace {

namespace fs = std::filesystem;

// Reads an 8-bit RGB PNG back with libpng.
bool ReadPng(const std::string& path, Canvas* out) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_image image{};
    // libpng rejects the structure with an error unless the version is filled in before the first
    // call.
    image.version = PNG_IMAGE_VERSION;
    bool ok = png_image_begin_read_from_stdio(&image, file) != 0;
    if (ok) {
        // Has to come after the begin call, which stores the file's own format here. Overriding it
        // makes libpng deliver three bytes per pixel in the order red, green, blue.
        image.format = PNG_FORMAT_RGB;
        *out = Canvas(static_cast<int>(image.width), static_cast<int>(image.height));
        // A row stride of 0 means tightly packed rows, so a picture 7 pixels wide takes 21 bytes
        // per row in out->rgb.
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
        // A run that was cut short may have left files behind, and they would upset Entries().
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    long Entries() const {
        // The count is not recursive: a folder is one entry whatever it holds.
        return std::distance(fs::directory_iterator(dir_), fs::directory_iterator());
    }
    fs::path dir_;
};

TEST_F(PngTest, RoundTripKeepsEveryPixel) {
    Canvas canvas(7, 5, RGB(1, 2, 3));
    // Every pixel gets its own colour, up to RGB(180, 200, 200) at (6, 4), so swapped axes or
    // shifted rows cannot go unnoticed.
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
    EXPECT_EQ(Entries(), 1) << "the picture alone, no temporary beside it";
}

TEST_F(PngTest, ReplacesAnOlderPicture) {
    const std::string path = (dir_ / "shot.png").string();
    ASSERT_TRUE(WritePng(Canvas(3, 3, RGB(255, 0, 0)), path, nullptr));
    ASSERT_TRUE(WritePng(Canvas(4, 2, RGB(0, 0, 255)), path, nullptr));
    Canvas back;
    ASSERT_TRUE(ReadPng(path, &back));
    EXPECT_EQ(back.width, 4);
    // Column 3 lies outside the first picture, which was only three pixels wide.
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
    // The one entry is the folder taken.png itself; the two failed writes before it must not have
    // added anything either.
    EXPECT_EQ(Entries(), 1) << "no temporary is left";
}

TEST_F(PngTest, AFullDiskIsReportedAndTheOldPictureKept) {
    const std::string path = (dir_ / "full.png").string();
    ASSERT_TRUE(WritePng(Canvas(2, 2), path, nullptr));
    const auto before = fs::file_size(path);
    std::string error;
    {
        // The limit leaves room for one byte more than the old file, too little for the larger
        // picture. It ends with this block, before the checks run.
        testing::FileSizeLimit limit(before + 1);
        EXPECT_FALSE(WritePng(Canvas(256, 256, RGB(9, 200, 31)), path, &error));
    }
    EXPECT_EQ(error, path + ": File too large");
    EXPECT_EQ(fs::file_size(path), before);
    EXPECT_EQ(Entries(), 1);
}

TEST_F(PngTest, AStrangersPartFileIsNeitherUsedNorReplaced) {
    const fs::path strangers = dir_ / "shot.png.part";
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // WritePng starts.
    std::ofstream(strangers) << "not mine";
    ASSERT_TRUE(WritePng(Canvas(2, 2), (dir_ / "shot.png").string(), nullptr));
    std::ifstream in(strangers);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not mine");
}

}  // namespace
}  // namespace luma::gdi
