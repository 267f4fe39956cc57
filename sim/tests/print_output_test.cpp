/*
 * Checks how printed sheets are kept in memory, counted and filed as a PNG with a JSON side file,
 * and that the PNG writer and the Sheet class give back exactly the dots they were given. The
 * PrintOutput tests work in a temporary folder that the fixture removes before and after each
 * test. Files are written in the background, so tests call Filed() or let the output be destroyed
 * before they read them.
 */
#include "sim/print_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <utility>

#include "sim/png_file.h"

namespace luma::sim {
namespace {

class PrintOutputTest : public ::testing::Test {
  protected:
    // The test's name keeps the tests' folders apart. The folder is only named and cleared here,
    // not created, so a test that puts its own files there must create it first.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("luma-sim-output-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// Red holds the head position, green the feed position and blue their XOR, so swapped axes or
// channels change the picture. Values wrap at 256: head 256 has red 0 again.
Sheet Gradient(std::uint16_t head, std::uint16_t feed) {
    Sheet sheet(head, feed);
    for (std::uint32_t y = 0; y < feed; ++y)
        for (std::uint32_t x = 0; x < head; ++x)
            sheet.Set(x, y,
                      Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                          static_cast<std::uint8_t>(x ^ y)});
    return sheet;
}

TEST_F(PrintOutputTest, SheetGoesToPngWithHeadAcrossAndASideFile) {
    PrintOutput output(dir_, "scsi");
    PrintSettings settings;
    settings.copies = 3;
    settings.cuts = {1020, 1270};
    settings.marginCut = 0;
    settings.sharpness = 1;
    // The resize gives 256 zero entries, which the side file reports as "zero"; the two tables
    // left empty are reported as "none".
    settings.lookupTables[0].resize(256);
    const Sheet sheet = Gradient(30, 20);
    output.Print(sheet, settings);
    ASSERT_EQ(output.Prints(), 1u);
    EXPECT_EQ(output.MediaUsed(), 3u);
    // Filed() comes before the files are opened, because the test relies on it returning only when
    // they have been written.
    ASSERT_EQ(output.Filed().size(), 1u);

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
    // Density was never set, and the side file shows that as null rather than as 0.
    EXPECT_TRUE(side["density"].is_null());
    EXPECT_EQ(side["lookupTables"], nlohmann::json::array({"zero", "none", "none"}));
    EXPECT_EQ(side["mediaUsed"], 3);
}

TEST_F(PrintOutputTest, ContinuousPrintBooksOneSheetAndOnlyTheNewestAreKept) {
    PrintOutput output;
    output.SetKeptSheets(2);
    PrintSettings continuous;
    // With continuous print the copies value of 0xFF is not a number of sheets: each print books
    // one, so three prints use 3.
    continuous.copies = 0xFF;
    continuous.continuousPrint = true;
    for (int i = 0; i < 3; ++i) output.Print(Gradient(4, 4), continuous);
    EXPECT_EQ(output.MediaUsed(), 3u);
    const auto kept = output.Sheets();
    ASSERT_EQ(kept.size(), 2u);
    // Of the prints 1, 2 and 3 the oldest is dropped, and the others keep their numbers. An output
    // without a folder leaves the PNG path empty.
    EXPECT_EQ(kept.front().number, 2u);
    EXPECT_TRUE(kept.front().pngPath.empty());
}

// Two printers filing under one prefix, as two runs started in the same
// second do: every sheet keeps its own files.
TEST_F(PrintOutputTest, OutputsWithOnePrefixNeverShareAFile) {
    PrintOutput first(dir_, "run-scsi");
    PrintOutput second(dir_, "run-scsi");
    first.Print(Gradient(8, 8), PrintSettings{});
    second.Print(Gradient(9, 9), PrintSettings{});
    first.Print(Gradient(10, 10), PrintSettings{});
    // Both outputs are asked before the folder is listed, so that neither is still writing when
    // the files are counted.
    const auto a = first.Filed();
    const auto b = second.Filed();
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 1u);
    std::set<std::filesystem::path> names;
    for (const auto& filed : {a[0], a[1], b[0]}) {
        EXPECT_TRUE(filed.error.empty()) << filed.error;
        names.insert(filed.png);
        const nlohmann::json side = nlohmann::json::parse(
            std::ifstream(std::filesystem::path(filed.png).replace_extension(".json")));
        EXPECT_EQ(side["png"], filed.png.filename().string());
    }
    EXPECT_EQ(names.size(), 3u);
    // The widths 8, 9 and 10 tell whose sheet a file holds, so an overwritten file would show the
    // wrong one.
    EXPECT_EQ(ReadSheetPng(b[0].png)->HeadDots(), 9);
    EXPECT_EQ(ReadSheetPng(a[1].png)->HeadDots(), 10);
    // Nothing but the sheets and their side files is left in the folder.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        ++files;
        EXPECT_TRUE(entry.path().extension() == ".png" || entry.path().extension() == ".json")
            << entry.path();
    }
    // Three sheets with one PNG and one side file each make six.
    EXPECT_EQ(files, 6u);
}

// The files are written while the printer goes on: prints in quick
// succession are filed in their order, each under its own number, and an
// output that goes away first finishes what it was given.
TEST_F(PrintOutputTest, SheetsPrintedInQuickSuccessionAreFiledInOrder) {
    {
        PrintOutput output(dir_, "usb");
        output.SetKeptSheets(3);
        for (std::uint16_t i = 1; i <= 6; ++i) {
            PrintSettings settings;
            settings.copies = i;
            output.Print(Gradient(10 + i, 8), settings);
        }
        const auto kept = output.Sheets();
        ASSERT_EQ(kept.size(), 3u);
        for (std::size_t k = 0; k < kept.size(); ++k) {
            // Six prints with three kept leave numbers 4, 5 and 6, whose widths are 14, 15 and 16.
            EXPECT_EQ(kept[k].number, 4 + k);
            EXPECT_EQ(kept[k].sheet.HeadDots(), 14 + k);
            EXPECT_EQ(kept[k].pngPath.filename(), "usb-000" + std::to_string(4 + k) + ".png");
        }
        // Nothing asks for the result of this seventh print, so only the end of the scope can make
        // sure that it is filed.
        output.Print(Gradient(40, 8), PrintSettings{});
    }
    for (int n = 1; n <= 7; ++n) {
        const auto stem = dir_ / ("usb-000" + std::to_string(n));
        const auto sheet = ReadSheetPng(stem.string() + ".png");
        ASSERT_TRUE(sheet.has_value()) << n;
        EXPECT_EQ(sheet->HeadDots(), n == 7 ? 40 : 10 + n);
        const nlohmann::json side = nlohmann::json::parse(std::ifstream(stem.string() + ".json"));
        EXPECT_EQ(side["sheet"], n);
        // Sheet i has i copies, so the total after sheet n is n(n + 1) / 2, which is 21 after six.
        // The seventh adds its single copy and makes 22.
        EXPECT_EQ(side["mediaUsed"], n == 7 ? 22 : n * (n + 1) / 2);
    }
}

TEST_F(PrintOutputTest, AFolderThatCannotBeWrittenIsReportedAndLeavesNoFile) {
    std::filesystem::create_directories(dir_);
    // The order matters: the output is built before the blocking file exists, and the test relies
    // on the folder not being created until something is printed.
    PrintOutput output(dir_ / "missing" / "deeper", "scsi");
    // A file where the folder should be: nothing can be created there.
    std::ofstream(dir_ / "missing") << "x";
    output.Print(Gradient(8, 8), PrintSettings{});
    const auto filed = output.Filed();
    ASSERT_EQ(filed.size(), 1u);
    EXPECT_TRUE(filed[0].png.empty());
    EXPECT_NE(filed[0].error.find("missing"), std::string::npos) << filed[0].error;
    // The sheet itself is still kept in memory; only its path stays empty.
    EXPECT_TRUE(output.Sheets().back().pngPath.empty());
}

TEST_F(PrintOutputTest, PartFilesOfRunsThatDiedAreRemovedAndLiveOnesKept) {
    std::filesystem::create_directories(dir_);
    // The number in the name is a process ID. This one lies above the highest that Linux hands
    // out, so no running process can own the file, while the other name carries the test's own ID.
    const auto dead = dir_ / ".scsi.2147483646.Ab12Cd.part";
    const auto live = dir_ / (".scsi." + std::to_string(getpid()) + ".Ef34Gh.part");
    std::ofstream(dead) << "half a sheet";
    std::ofstream(live) << "being written";
    PrintOutput output(dir_, "scsi");
    output.Print(Gradient(8, 8), PrintSettings{});
    // There is no Filed() call before this, so the old file must already be gone when Print
    // returns.
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live));
}

// Noise (no row like the one above it), a gradient and a sheet of fewer rows
// than strips, one after the other through one writer, in one strip and in
// several: the strips join into one stream, the writer's buffers carry
// nothing from one sheet into the next, and every dot reads back as it was.
TEST(SheetPngTest, SheetsOfAnySizeReadBackDotForDotInAnyNumberOfStrips) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("luma-sheet-png-" + std::to_string(::getpid()) + ".png");
    Sheet noise(1892, 2788);
    // A linear congruential generator with a fixed start gives the same noise in every run. The
    // top byte is used because the low bits of such a generator repeat quickly.
    std::uint32_t state = 12345;
    for (int channel = 0; channel < 3; ++channel)
        for (std::uint8_t& dot : noise.MutablePlane(channel)) {
            state = state * 1664525u + 1013904223u;
            dot = static_cast<std::uint8_t>(state >> 24);
        }
    const Sheet small = Gradient(300, 17), flat = Gradient(5, 2);
    for (unsigned parts : {1u, 3u, 4u}) {
        SheetPngWriter writer(parts);
        // The noise comes first and again last, after the smallest sheet, so the buffers have to
        // shrink and grow. The 2 rows of flat are fewer than 3 or 4 strips. as_const gives all the
        // pointers in the list one type.
        for (const Sheet* sheet : {&std::as_const(noise), &small, &flat, &std::as_const(noise)}) {
            SCOPED_TRACE(std::to_string(parts) + " strips, " + std::to_string(sheet->HeadDots()) +
                         " x " + std::to_string(sheet->FeedDots()));
            ASSERT_TRUE(writer.Write(file, *sheet));
            const auto back = ReadSheetPng(file);
            ASSERT_TRUE(back.has_value());
            EXPECT_TRUE(*back == *sheet);
        }
    }
    std::filesystem::remove(file);
}

TEST(SheetPngTest, AFullDiskIsAFailedWrite) {
    // On Linux /dev/full can be opened, but writing to it fails as on a full disk, so the failure
    // comes from the writing and not from the opening.
    EXPECT_FALSE(WriteSheetPng("/dev/full", Gradient(64, 64)));
}

TEST(SheetTest, GeometryOutsideTheMechanismIsRefused) {
    EXPECT_THROW(Sheet(0, 10), std::invalid_argument);
    // One dot beyond the limit is tried for each direction, and zero for the head.
    EXPECT_THROW(Sheet(kMaxHeadDots + 1, 10), std::invalid_argument);
    EXPECT_THROW(Sheet(10, kMaxFeedDots + 1), std::invalid_argument);
    const Sheet blank(3, 2);
    EXPECT_EQ(blank.At(2, 1), (Rgb{0xFF, 0xFF, 0xFF}));
}

// Reset skips clearing paper that nothing was laid on: every way of laying
// dots, and a sheet whose planes were moved away, still come back blank.
TEST(SheetTest, ResetGivesBlankPaperWhateverWasLaidOnIt) {
    const Sheet white(4, 3);
    const std::uint8_t run[2] = {1, 2};
    // Twelve bytes are one row of 4 dots. Like the other values laid below, they differ from 0xFF,
    // so a skipped clearing would show.
    const std::uint8_t rgb[12] = {};
    const std::function<void(Sheet&)> ways[] = {
        [](Sheet& s) { s.Set(1, 1, Rgb{0, 0, 0}); },
        [&](Sheet& s) { s.WriteChannelRun(2, 0, 2, run); },
        [&](Sheet& s) { s.WriteRgbRow(0, rgb); },
        [](Sheet& s) { s.MutablePlane(1)[5] = 7; },
        [](Sheet& s) { Sheet taken = std::move(s); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        Sheet sheet(4, 3);
        ways[i](sheet);
        sheet.Reset(4, 3);
        EXPECT_TRUE(sheet == white) << "way " << i;
    }
}

}  // namespace
}  // namespace luma::sim
