// Job streams from outside, as decode and send read them: a page larger
// than any paper is refused where its size is read, a damaged or foreign
// stream (or one set up for another model) is refused by send before
// anything is sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/program/program_folder.h"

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
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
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
    EXPECT_NE(
        run.err.find(
            "at byte 42: a sheet of 6324 x 6324 dots is larger than the printer prints (at most "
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
        EXPECT_NE(run.out.find("sheet 1892 x 2788 dots (head x feed) -> " + sheet.string()),
                  std::string::npos)
            << run.out;
    }
}

struct Refusal {
    const char* name;
    const char* printer;
    std::string (*stream)(const std::string& rendered);
    const char* said;
};

// Every stream that cannot print is refused whole: nothing reaches the
// printer, one line says where the stream goes wrong.
TEST_F(JobStreamCheck, SendRefusesEveryStreamThatCannotPrintWithItsOffset) {
    const fs::path rendered = dir_ / "job.prn";
    ASSERT_EQ(
        Lumetra("render " + Quoted(Sample("photo.jpg")) + " --model scsi -o " + Quoted(rendered))
            .exitCode,
        0);
    const Refusal refusals[] = {
        {"cut short", "scsi", [](const std::string& s) { return s.substr(0, s.size() / 2); },
         "not a whole job stream, at byte "},
        {"garbage", "scsi",
         [](const std::string&) { return std::string("%!PS-Adobe-3.0\nshowpage\n"); },
         "not a whole job stream, at byte 0: neither command set"},
        {"empty", "scsi", [](const std::string&) { return std::string(); },
         "not a whole job stream, at byte 0: the job stream is empty"},
        {"larger than any paper", "scsi",
         [](const std::string&) { return TinyPages(20, 6324, 6324); },
         "not a whole job stream, at byte 42: a sheet of 6324 x 6324 dots is larger than the "
         "printer prints"},
        {"a stray byte after the last page", "scsi",
         [](const std::string& s) { return s + "\x1b"; }, "not a whole job stream, at byte "},
        {"a damaged model name", "scsi",
         [](const std::string& s) { return s.substr(0, 10) + "X" + s.substr(11); },
         "page 1 is set up for the model \"LUMETRX         \", not \"LUMETRA         \""},
        {"the other command set", "usb", [](const std::string& s) { return s; },
         "a job stream of the SCSI command set, which \"VELDRAN LUMETRA-DX(LPT/USB)\" does not "
         "read"},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        const fs::path job = Written(dir_ / "bad.prn", refusal.stream(FileText(rendered)));
        const fs::path trace = dir_ / "trace.jsonl";
        ProgramRun run = Lumetra("send " + Quoted(job) + " --printer " + refusal.printer +
                                 " --trace " + Quoted(trace));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.ErrLines(), 1) << run.err;
        EXPECT_NE(run.err.find(job.string() + ": " + refusal.said), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was sent"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("sent "), std::string::npos) << run.out;
        EXPECT_EQ(Entries(Printouts()), 0u);
    }
}

// Both command sets go to the printers that read them, named by a part of
// the name, with the wire traced.
TEST_F(JobStreamCheck, SendDeliversEachCommandSetToItsPrinterByAPartOfTheName) {
    for (const char* model : {"scsi", "usb"}) {
        SCOPED_TRACE(model);
        const fs::path job = dir_ / (std::string(model) + ".prn");
        ASSERT_EQ(Lumetra("render " + Quoted(Sample("photo.jpg")) + " --model " + model + " -o " +
                          Quoted(job))
                      .exitCode,
                  0);
        const fs::path trace = dir_ / (std::string(model) + ".jsonl");
        ProgramRun run =
            Lumetra("send " + Quoted(job) + " --printer " + model + " --trace " + Quoted(trace));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("sent " + std::to_string(fs::file_size(job)) + " bytes to "),
                  std::string::npos);
        EXPECT_NE(run.out.find("printed " + Printouts().string()), std::string::npos) << run.out;
        EXPECT_GT(fs::file_size(trace), 0u);
    }
}

}  // namespace
}  // namespace luma::testing
