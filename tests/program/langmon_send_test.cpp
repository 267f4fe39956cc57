// lumetra send to the LPT/USB printer: the same sheet as the SCSI printer
// prints for the same page, a paper-empty Retry that loses nothing, and a
// Cancel that sends nothing more.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "sim/png_file.h"
#include "tests/program/program_folder.h"

namespace {

namespace fs = std::filesystem;

// Both names hold parentheses, which the shell would take as its own syntax, so they go on a
// command line only through Quote.
constexpr char kUsbPrinter[] = "VELDRAN LUMETRA-DX(LPT/USB)";
constexpr char kScsiPrinter[] = "VELDRAN LUMETRA-DX(SCSI)";

using luma::testing::ProgramRun;

std::string Quote(const std::string& s) { return luma::testing::ShellQuote(s); }

// The sends go to the simulated printers on the real clock.
class SendEndToEnd : public luma::testing::ProgramFolder {
  protected:
    SendEndToEnd() : ProgramFolder(Clock::Real) {}
    void SetUp() override {
        // The photo is written into dir_, so the base class sets up its folder first.
        ProgramFolder::SetUp();
        WritePhoto(dir_ / "photo.ppm");
    }

    // A photo with a different value in every channel of every dot.
    static void WritePhoto(const fs::path& path) {
        // At 320 x 240 each channel stays within a byte without clamping: the last dot, x = 319
        // and y = 239, gets red 319 * 255 / 320 = 254, green 239 * 255 / 240 = 253 and blue (319 ^
        // 239) & 0xFF = 208.
        const int w = 320, h = 240;
        std::ofstream out(path, std::ios::binary);
        // One whitespace byte ends a P6 header, here the newline; the 230,400 bytes of dots have
        // to follow it directly.
        out << "P6 " << w << " " << h << " 255\n";
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char dot[3] = {static_cast<unsigned char>(x * 255 / w),
                                              static_cast<unsigned char>(y * 255 / h),
                                              static_cast<unsigned char>((x ^ y) & 0xFF)};
                out.write(reinterpret_cast<const char*>(dot), 3);
            }
    }

    // The job file is named after the model, so usb.job and scsi.job can stand side by side. A
    // failed render is only recorded, because gtest's ASSERT macros cannot be used in a function
    // that returns a value; the path comes back either way.
    fs::path Render(const std::string& model) {
        fs::path job = dir_ / (model + ".job");
        ProgramRun r = Lumetra("render --model " + model + " --paper W -o " + Quote(job.string()) +
                               " " + Quote((dir_ / "photo.ppm").string()));
        EXPECT_EQ(r.exitCode, 0) << r.Both();
        return job;
    }

    // The PNG files of the printouts folder whose names contain `model`.
    std::vector<fs::path> Sheets(const std::string& model) const {
        std::vector<fs::path> sheets;
        fs::path printouts = Printouts();
        // Iterating over a missing folder would throw. A test that expects no sheet gets an empty
        // list instead.
        if (!fs::exists(printouts)) return sheets;
        for (const auto& entry : fs::directory_iterator(printouts))
            if (entry.path().extension() == ".png" &&
                entry.path().filename().string().find(model) != std::string::npos)
                sheets.push_back(entry.path());
        // A directory is listed in no fixed order; sorting gives the indexes the tests use a
        // stable meaning.
        std::sort(sheets.begin(), sheets.end());
        return sheets;
    }

    // The name is fixed, so a second call in one test replaces the first scenario.
    fs::path Scenario(const std::string& json) {
        fs::path path = dir_ / "scenario.json";
        std::ofstream(path) << json;
        return path;
    }
};

TEST_F(SendEndToEnd, BothModelsPrintThePageIntoTheSamePixels) {
    ProgramRun usb = Lumetra("send " + Quote(Render("usb").string()) + " --printer " +
                             Quote(kUsbPrinter) + " --on-error cancel");
    ASSERT_EQ(usb.exitCode, 0) << usb.Both();
    EXPECT_NE(usb.Both().find("USB001"), std::string::npos) << usb.Both();
    ProgramRun scsi = Lumetra("send " + Quote(Render("scsi").string()) + " --printer " +
                              Quote(kScsiPrinter) + " --on-error cancel");
    ASSERT_EQ(scsi.exitCode, 0) << scsi.Both();
    auto usbSheets = Sheets("usb"), scsiSheets = Sheets("scsi");
    ASSERT_EQ(usbSheets.size(), 1u);
    ASSERT_EQ(scsiSheets.size(), 1u);
    auto a = luma::sim::ReadSheetPng(usbSheets[0]);
    auto b = luma::sim::ReadSheetPng(scsiSheets[0]);
    // Both reads have to succeed before the results are dereferenced below.
    ASSERT_TRUE(a && b);
    // The fixed size keeps the comparison from passing on two sheets that are equally wrong in
    // size.
    EXPECT_EQ(a->HeadDots(), 1892);
    EXPECT_EQ(a->FeedDots(), 2788);
    EXPECT_TRUE(*a == *b);
}

// The first send runs without a fault and leaves the reference sheet; the second sends the same
// job file through the fault, so a difference in pixels can only come from the retry.
TEST_F(SendEndToEnd, PaperEmptyMidJobWithRetryLosesNothing) {
    fs::path job = Render("usb");
    ProgramRun clean = Lumetra("send " + Quote(job.string()) + " --printer " + Quote(kUsbPrinter) +
                               " --on-error cancel");
    ASSERT_EQ(clean.exitCode, 0) << clean.Both();
    // This fault ends once the job is retried; the cancel test uses the same status at the same
    // request but keeps it up for ever.
    fs::path scenario = Scenario(R"({"lpt": {"faults": [
        {"kind": "status", "code": "029202", "atRequest": 4, "untilRetry": true}]}})");
    ProgramRun retried =
        Lumetra("send " + Quote(job.string()) + " --printer " + Quote(kUsbPrinter) +
                " --on-error retry --scenario " + Quote(scenario.string()));
    ASSERT_EQ(retried.exitCode, 0) << retried.Both();
    EXPECT_NE(retried.Both().find("paper out"), std::string::npos) << retried.Both();
    auto sheets = Sheets("usb");
    // One sheet from each send: a third would mean that the interrupted attempt had left a sheet
    // of its own.
    ASSERT_EQ(sheets.size(), 2u);
    auto first = luma::sim::ReadSheetPng(sheets[0]);
    auto second = luma::sim::ReadSheetPng(sheets[1]);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(*first == *second);
}

TEST_F(SendEndToEnd, PaperEmptyWithCancelCancelsTheJob) {
    fs::path job = Render("usb");
    fs::path scenario = Scenario(R"({"lpt": {"faults": [
        {"kind": "status", "code": "029202", "atRequest": 4, "forever": true}]}})");
    ProgramRun cancelled =
        Lumetra("send " + Quote(job.string()) + " --printer " + Quote(kUsbPrinter) +
                " --on-error cancel --scenario " + Quote(scenario.string()));
    // A cancelled job ends with 2, which sets it apart from success and from an exit code of 1.
    EXPECT_EQ(cancelled.exitCode, 2) << cancelled.Both();
    EXPECT_NE(cancelled.Both().find("cancelled"), std::string::npos) << cancelled.Both();
    EXPECT_TRUE(Sheets("usb").empty());
}

}  // namespace
