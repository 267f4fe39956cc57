// End to end through the host: photos rendered for the SCSI model, the job
// stream sent with `lumetra send` through lumaport to the simulated printer,
// and the printed sheets compared with the pages as the job lays them out.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sim/png_file.h"
#include "sim/sheet.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

using luma::testing::ShellQuote;

struct CommandRun {
    int exitCode = -1;
    std::string output;
};

// Only the state path is quoted here; `arguments` goes into the command line as it stands, so
// callers must quote their own paths. Passing the same --state folder each time is what lets one
// run's files be found by the next run and by the test.
CommandRun Lumetra(const fs::path& state, const std::string& arguments) {
    const auto run = luma::testing::RunProgram(
        LUMETRA_PROGRAM, "--quiet --state " + ShellQuote(state.string()) + " " + arguments);
    return {run.exitCode, run.Both()};
}

std::vector<fs::path> PngsIn(const fs::path& folder) {
    std::vector<fs::path> files;
    // A run that printed nothing may leave no folder at all. That has to count as zero files,
    // because directory_iterator would throw on a missing path.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory order is unspecified, and the tests pair printed and decoded sheets by index, so
    // both lists need the same stable order.
    std::sort(files.begin(), files.end());
    return files;
}

class SendVerbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        state = luma::testing::FreshTestFolder();
        for (int photo = 0; photo < 2; ++photo) {
            luma::sim::Sheet image(240, 160);
            // Values wrap at 256: in photo 1, x = 200 gives 200 + 90 = 290, stored as 34. The
            // `photo` offsets make the two pictures differ, so pages printed in the wrong order
            // fail the pixel comparison.
            for (std::uint32_t y = 0; y < 160; ++y)
                for (std::uint32_t x = 0; x < 240; ++x)
                    image.Set(x, y,
                              {static_cast<std::uint8_t>(x + photo * 90),
                               static_cast<std::uint8_t>(y * 3),
                               static_cast<std::uint8_t>((x ^ y) + photo * 40)});
            const fs::path path = state / ("photo" + std::to_string(photo) + ".png");
            // A fatal failure in SetUp keeps the test body from running, so a body can count on
            // both entries of `photos`.
            ASSERT_TRUE(luma::sim::WriteSheetPng(path, image));
            photos.push_back(path);
        }
    }
    void TearDown() override { fs::remove_all(state); }

    // Renders the photos into one job and lays its pages out as sheets.
    void RenderJob(int pages) {
        std::string images;
        // `pages` may be at most 2, the number of photos SetUp makes, as the index is not checked.
        for (int i = 0; i < pages; ++i) images += ShellQuote(photos[i].string()) + " ";
        CommandRun render = Lumetra(state, "render " + images + "--model scsi --paper M -o '" +
                                               (state / "job.bin").string() + "'");
        ASSERT_EQ(render.exitCode, 0) << render.output;
        CommandRun decode = Lumetra(state, "decode '" + (state / "job.bin").string() + "' --out '" +
                                               (state / "decoded").string() + "'");
        ASSERT_EQ(decode.exitCode, 0) << decode.output;
        // The decoded pages are the reference for the printed sheets, so there must be exactly one
        // for each page before anything is sent.
        ASSERT_EQ(PngsIn(state / "decoded").size(), static_cast<std::size_t>(pages))
            << decode.output;
    }

    // Needs the job.bin that RenderJob leaves in the state folder. `extra` is appended unquoted,
    // so it can carry several options.
    CommandRun Send(const std::string& extra) {
        return Lumetra(state, "send '" + (state / "job.bin").string() +
                                  "' --printer 'VELDRAN LUMETRA-DX(SCSI)' " + extra);
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a later Send starts the program that reads it.
    void WriteScenario(const std::string& json) { std::ofstream(state / "scenario.json") << json; }

    std::vector<fs::path> Printed() const {
        std::vector<fs::path> sheets;
        // Filtering keeps the sorted order of PngsIn, so index 0 is the first sheet by file name.
        for (const fs::path& png : PngsIn(state / "printouts"))
            if (png.filename().string().find("scsi") != std::string::npos) sheets.push_back(png);
        return sheets;
    }

    void ExpectSameSheet(const fs::path& printed, const fs::path& decoded) {
        auto a = luma::sim::ReadSheetPng(printed);
        auto b = luma::sim::ReadSheetPng(decoded);
        // Stops here if either file could not be read, since the lines below dereference both
        // results.
        ASSERT_TRUE(a && b) << printed << " " << decoded;
        // The sizes are checked on their own first, so that a wrong length or width shows up as
        // numbers and not just as "differs".
        EXPECT_EQ(a->HeadDots(), b->HeadDots());
        EXPECT_EQ(a->FeedDots(), b->FeedDots());
        EXPECT_TRUE(*a == *b) << printed << " differs from " << decoded;
    }

    fs::path state;
    std::vector<fs::path> photos;
};

TEST_F(SendVerbTest, RenderedPagePrintsEqualPixelForPixel) {
    RenderJob(1);
    CommandRun send = Send("--on-error cancel");
    ASSERT_EQ(send.exitCode, 0) << send.output;
    ASSERT_EQ(Printed().size(), 1u) << send.output;
    ExpectSameSheet(Printed()[0], PngsIn(state / "decoded")[0]);
}

TEST_F(SendVerbTest, PaperEmptyMidJobAnsweredRetryStillPrintsCompleteSheets) {
    RenderJob(2);
    WriteScenario(
        R"({"scsi": {"faults": [{"kind": "sense", "sense": "0x9202", "afterPrints": 1, "untilRetry": true}]}})");
    CommandRun send =
        Send("--on-error retry --scenario '" + (state / "scenario.json").string() + "'");
    ASSERT_EQ(send.exitCode, 0) << send.output;
    // Proves that the fault really fired; without this check the test would also pass if the
    // scenario were ignored.
    EXPECT_NE(send.output.find("Paper empty."), std::string::npos) << send.output;
    const auto printed = Printed();
    const auto decoded = PngsIn(state / "decoded");
    // Exactly two: a retry that lost a page or printed one twice fails here, before the indexing
    // below.
    ASSERT_EQ(printed.size(), 2u) << send.output;
    ExpectSameSheet(printed[0], decoded[0]);
    ExpectSameSheet(printed[1], decoded[1]);
}

TEST_F(SendVerbTest, PaperEmptyAnsweredCancelCancelsTheJob) {
    RenderJob(2);
    WriteScenario(
        R"({"scsi": {"faults": [{"kind": "sense", "sense": "0x9202", "afterPrints": 1, "forever": true}]}})");
    CommandRun send =
        Send("--on-error cancel --scenario '" + (state / "scenario.json").string() + "'");
    // The exact code is checked, so a run that fails with some other code is not taken for a
    // cancelled job.
    EXPECT_EQ(send.exitCode, 2) << send.output;
    EXPECT_NE(send.output.find("cancelled"), std::string::npos) << send.output;
    // The second page never reached the printer.
    EXPECT_EQ(Printed().size(), 1u) << send.output;
}

TEST_F(SendVerbTest, PortsListsThePrintersPort) {
    // No job is rendered here; listing the ports needs only the state folder.
    CommandRun ports = Lumetra(state, "ports");
    ASSERT_EQ(ports.exitCode, 0) << ports.output;
    EXPECT_NE(ports.output.find("LUMETRA(1:0:4)"), std::string::npos) << ports.output;
    EXPECT_NE(ports.output.find("VELDRAN LUMET SCSI Print Monitor"), std::string::npos)
        << ports.output;
}

}  // namespace
