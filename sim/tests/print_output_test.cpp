#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/png_file.h"
#include "sim/print_output.h"

namespace luma::sim {
namespace {

class PrintOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("luma-sim-output-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

Sheet Gradient(std::uint16_t head, std::uint16_t feed) {
    Sheet sheet(head, feed);
    for (std::uint32_t y = 0; y < feed; ++y)
        for (std::uint32_t x = 0; x < head; ++x)
            sheet.Set(x, y, Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x ^ y)});
    return sheet;
}

TEST_F(PrintOutputTest, SheetGoesToPngWithHeadAcrossAndASideFile) {
    PrintOutput output(dir_, "scsi");
    PrintSettings settings;
    settings.copies = 3;
    settings.cuts = {1020, 1270};
    settings.marginCut = 0;
    settings.sharpness = 1;
    settings.lookupTables[0].resize(256);
    const Sheet sheet = Gradient(30, 20);
    output.Print(sheet, settings);
    ASSERT_EQ(output.Prints(), 1u);
    EXPECT_EQ(output.MediaUsed(), 3u);

    const auto png = dir_ / "scsi-0001.png";
    const auto back = ReadSheetPng(png);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->HeadDots(), 30);
    EXPECT_EQ(back->FeedDots(), 20);
    EXPECT_TRUE(*back == sheet);

    std::ifstream in(dir_ / "scsi-0001.json");
    const nlohmann::json side = nlohmann::json::parse(in);
    EXPECT_EQ(side["png"], "scsi-0001.png");
    EXPECT_EQ(side["sheet"], 1);
    EXPECT_EQ(side["copies"], 3);
    EXPECT_EQ(side["cuts"], nlohmann::json::array({1020, 1270}));
    EXPECT_EQ(side["marginCut"], 0);
    EXPECT_TRUE(side["density"].is_null());
    EXPECT_EQ(side["lookupTables"], nlohmann::json::array({"zero", "none", "none"}));
    EXPECT_EQ(side["mediaUsed"], 3);
}

TEST_F(PrintOutputTest, ContinuousPrintBooksOneSheetAndOnlyTheNewestAreKept) {
    PrintOutput output;
    output.SetKeptSheets(2);
    PrintSettings continuous;
    continuous.copies = 0xFF;
    continuous.continuousPrint = true;
    for (int i = 0; i < 3; ++i) output.Print(Gradient(4, 4), continuous);
    EXPECT_EQ(output.MediaUsed(), 3u);
    const auto kept = output.Sheets();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept.front().number, 2u);
    EXPECT_TRUE(kept.front().pngPath.empty());
}

TEST(SheetTest, GeometryOutsideTheMechanismIsRefused) {
    EXPECT_THROW(Sheet(0, 10), std::invalid_argument);
    EXPECT_THROW(Sheet(kMaxHeadDots + 1, 10), std::invalid_argument);
    EXPECT_THROW(Sheet(10, kMaxFeedDots + 1), std::invalid_argument);
    const Sheet blank(3, 2);
    EXPECT_EQ(blank.At(2, 1), (Rgb{0xFF, 0xFF, 0xFF}));
}

}  // namespace
}  // namespace luma::sim
