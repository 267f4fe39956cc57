// Job streams from outside, as decode reads them: a page larger than any
// paper is refused where its size is read.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace luma::testing {
namespace {

namespace fs = std::filesystem;

using JobStreamCheck = ProgramFolder;

// `pages` SCSI pages with no bands whose page setup claims a sheet of
// head × feed dots: 84 bytes each.
std::string TinyPages(int pages, std::uint16_t head, std::uint16_t feed) {
    std::string page = "\x1bH";
    page += {'\x4c', '\0'};
    std::string record(76, '\0');
    record.replace(0, 16, "LUMETRA         ");
    auto put = [&](std::size_t at, std::uint16_t v) {
        record[at] = static_cast<char>(v & 0xFF);
        record[at + 1] = static_cast<char>(v >> 8);
    };
    put(32, 1);
    put(34, feed), put(36, head), put(38, head), put(40, feed);
    page += record + "\x1bT\x1bP";
    std::string stream;
    for (int i = 0; i < pages; ++i) stream += page;
    return stream;
}

fs::path Written(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::size_t Entries(const fs::path& folder) {
    if (!fs::exists(folder)) return 0;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// 1,680 bytes claiming 20 sheets of 6324 x 6324 dots: refused at the first
// page's size, before a sheet is laid out or written.
TEST_F(JobStreamCheck, DecodeRefusesAPageLargerThanAnyPaperWhereItsSizeIsRead) {
    const std::string stream = TinyPages(20, 6324, 6324);
    ASSERT_EQ(stream.size(), 1680u);
    const fs::path job = Written(dir_ / "huge.prn", stream);
    ProgramRun run = Lumetra("decode " + Quoted(job) + " --out " + Quoted(dir_ / "sheets"));
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.ErrLines(), 1) << run.err;
    EXPECT_NE(run.err.find("at byte 42: a sheet of 6324 x 6324 dots is larger than the printer prints (at most "
                           "1892 x 2788)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Entries(dir_ / "sheets"), 0u);
}

// The same pages within the largest paper lay out one sheet each, written
// whole under their names, with nothing left beside them.
TEST_F(JobStreamCheck, DecodeWritesEachSheetWholeUnderItsName) {
    const fs::path job = Written(dir_ / "small.prn", TinyPages(3, 1892, 2788));
    ProgramRun run = Lumetra("decode " + Quoted(job) + " --out " + Quoted(dir_ / "sheets"));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Entries(dir_ / "sheets"), 3u);
    for (int page = 1; page <= 3; ++page) {
        const fs::path sheet = dir_ / "sheets" / ("small-page-" + std::to_string(page) + ".png");
        ASSERT_TRUE(fs::exists(sheet)) << sheet;
        EXPECT_EQ(FileText(sheet).substr(1, 3), "PNG");
        EXPECT_NE(run.out.find("sheet 1892 x 2788 dots (head x feed) -> " + sheet.string()), std::string::npos)
            << run.out;
    }
}

}  // namespace
}  // namespace luma::testing
