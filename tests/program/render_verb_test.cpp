// `lumetra render` and `lumetra decode` as a user runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/core/image_io.h"
#include "tests/support/render_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace luma::render::testing {
namespace {

namespace fs = std::filesystem;

using luma::testing::ProgramRun;

// The process id in the name keeps test programs that run at the same time on separate state
// folders; tests of one process share a folder.
fs::path State() {
    return ::testing::TempDir() + "lumetra-render-state-" + std::to_string(::getpid());
}

// The program, quiet, on the test's own state folder.
ProgramRun Lumetra(const std::string& arguments) {
    // `arguments` is appended as it stands, so callers quote their own paths; only the state
    // folder is quoted here.
    return luma::testing::RunProgram(
        LUMETRA_PROGRAM,
        "-q --state " + luma::testing::ShellQuote(State().string()) + " " + arguments);
}

// Reads the bytes unchanged, white space included. A file that cannot be opened gives an empty
// vector, not an error, so a comparison means something only when the expected bytes are not
// empty.
std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test a fresh folder with one picture as PPM and as PNG. Both formats are lossless, so
// a render of either file can be checked against the `photo` kept in memory.
class Cli : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = luma::testing::FreshTestFolder();
        photo = SyntheticImage(300, 221, 6);
        luma::host::WriteImage(dir / "photo.ppm", photo);
        luma::host::WriteImage(dir / "photo.png", photo);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    luma::host::Image photo;
};

// Renders the same page twice, once through the program's arguments and once by RenderPage in this
// process, and wants the same bytes.
TEST_F(Cli, RenderWritesExactlyWhatThePluginWrote) {
    struct Case {
        const char* arguments;
        int model;
        SHORT paper, orientation, copies;
    };
    // W pairs with paper code 294 and L with 293; orientation 1 is portrait and 2 landscape. The
    // first case passes no --model but expects the block model, so it also checks the default.
    for (const Case& c : {Case{"--paper W --portrait --scaling fit", kBlockModel, 294, 1, 1},
                          Case{"--model scsi --paper L --landscape --copies 3 --scaling fit",
                               kScsiModel, 293, 2, 3}}) {
        SCOPED_TRACE(c.arguments);
        const auto run = Lumetra("render '" + (dir / "photo.ppm").string() + "' " + c.arguments +
                                 " -o '" + (dir / "job").string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.Both();
        TestPrinter printer(c.model);
        DriverDevMode record = JobRecord(printer.Handle(), c.paper, c.orientation);
        // JobRecord takes only paper and orientation, so the copies are put into the record
        // afterwards.
        record.dmPublic.dmCopies = c.copies;
        EXPECT_TRUE(ReadAll(dir / "job") == RenderPage(c.model, record, &photo));
        EXPECT_FALSE(fs::exists(dir / "job.part"));
    }
}

// The command line gives no paper, orientation or colour option here, so the streams can match
// only if the program takes these settings from the record file.
TEST_F(Cli, DevmodeRecordIsTheJobsRecord) {
    TestPrinter printer(kBlockModel);
    DriverDevMode record = JobRecord(printer.Handle(), 295, 2);
    record.dmPrivate.colorAdjust[0] = 1;
    record.dmPrivate.colorAdjust[16] = 60;  // brightness of red
    record.dmPrivate.sharpness = 3;
    record.dmPrivate.sharpnessCoefficient = 20;
    // The file is the record's plain memory image, so this test and the program must share one
    // layout of DriverDevMode. The temporary stream closes at the end of the statement, before the
    // program reads the file.
    std::ofstream(dir / "record.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(&record), sizeof record);
    const auto run =
        Lumetra("render '" + (dir / "photo.png").string() + "' --scaling fit --devmode '" +
                (dir / "record.bin").string() + "' -o '" + (dir / "job").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.Both();
    EXPECT_TRUE(ReadAll(dir / "job") == RenderPage(kBlockModel, record, &photo));
}

TEST_F(Cli, DecodeListsChecksAndLaysOutTheSheets) {
    // Two input files become one job of two pages, in a single run.
    ASSERT_EQ(
        Lumetra("render '" + (dir / "photo.ppm").string() + "' '" + (dir / "photo.png").string() +
                "' --model scsi --portrait -o '" + (dir / "two.job").string() + "'")
            .exitCode,
        0);
    auto run = Lumetra("decode '" + (dir / "two.job").string() + "' --json --out '" +
                       (dir / "sheets").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.Both();
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["commandSet"], "scsi");
    ASSERT_EQ(doc["pages"].size(), 2u);
    EXPECT_EQ(doc["pages"][0]["setup"]["pageWidth"], 1112);
    // The page is set up 1112 dots wide in portrait, yet the sheet comes out 1592 wide and 1112
    // high: the laid-out sheet keeps its own direction whatever the page's orientation.
    EXPECT_EQ(doc["pages"][0]["sheet"]["width"], 1592);
    // Sheets are named after the job file without its extension, and pages count from 1.
    EXPECT_TRUE(fs::exists(dir / "sheets" / "two-page-1.png"));
    EXPECT_TRUE(fs::exists(dir / "sheets" / "two-page-2.png"));
    const auto sheet = luma::host::ReadImage(dir / "sheets" / "two-page-2.png");
    EXPECT_EQ(sheet.width, 1592);
    EXPECT_EQ(sheet.height, 1112);

    run = Lumetra("decode '" + (dir / "two.job").string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("SCSI command set, 2 pages"), std::string::npos) << run.Both();

    auto bytes = ReadAll(dir / "two.job");
    // Keeps only the first 5000 bytes, so the stream breaks off before its end.
    bytes.resize(5000);
    std::ofstream(dir / "cut.job", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), 5000);
    run = Lumetra("decode '" + (dir / "cut.job").string() + "'");
    // A malformed stream ends with 2, unlike the 1 that render gives for an unreadable image or a
    // failed write.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.Both().find("malformed job stream at byte"), std::string::npos) << run.Both();
    EXPECT_NE(run.Both().find("truncated"), std::string::npos) << run.Both();
}

TEST_F(Cli, ALandscapePhotoOnPaperMFillsALandscapePageUnlessAskedOtherwise) {
    // A 3:2 photo of one dark colour: white on the sheet is what it left uncovered.
    luma::host::Image wide = luma::host::MakeImage(300, 200);
    for (long y = 0; y < 200; ++y)
        for (long x = 0; x < 300; ++x) {
            // Pixels are stored blue, green, red. All three values are well below 255, so a
            // covered dot is not counted as white later.
            std::uint8_t* p = wide.Pixel(x, y);
            p[0] = 160, p[1] = 90, p[2] = 60;
        }
    luma::host::WriteImage(dir / "wide.png", wide);
    // The fitted sizes come from the host's own function, so its rounding need not be repeated
    // here. At 3:2 the width is the limit both ways: about 1112 x 741 in portrait, leaving some
    // 946,000 white dots, and about 1592 x 1061 in landscape, leaving some 81,000.
    const RECTL portraitFit = luma::host::FitAndCentre(300, 200, 1112, 1592);
    const RECTL landscapeFit = luma::host::FitAndCentre(300, 200, 1592, 1112);
    // Each option changes one thing: without --portrait the wide photo gets a landscape page, and
    // without --scaling fit it fills the page. Filling leaves no white because the excess is cut:
    // at full height the photo is 1668 dots wide on a 1592 page, or 2388 on a 1112 one.
    const struct {
        const char* arguments;
        long pageWidth;
        long whiteDots;
        const char* said;
    } cases[] = {
        {"", 1592, 0, "filled M landscape"},
        {"--scaling fit --portrait", 1112,
         1112L * 1592 -
             (portraitFit.right - portraitFit.left) * (portraitFit.bottom - portraitFit.top),
         "fitted M portrait"},
        {"--scaling fit", 1592,
         1592L * 1112 -
             (landscapeFit.right - landscapeFit.left) * (landscapeFit.bottom - landscapeFit.top),
         "fitted M landscape"},
        {"--portrait", 1112, 0, "filled M portrait"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Without this, a sheet left by the previous case could be read as this one's if decode
        // wrote none.
        fs::remove_all(dir / "sheets");
        // Not quiet: the page's line says what was done.
        const auto rendered = luma::testing::RunProgram(
            LUMETRA_PROGRAM, "--state " + luma::testing::ShellQuote(State().string()) + " render " +
                                 luma::testing::ShellQuote((dir / "wide.png").string()) +
                                 " --model scsi --paper M " + c.arguments + " -o " +
                                 luma::testing::ShellQuote((dir / "wide.job").string()));
        const std::string said = rendered.Both();
        ASSERT_EQ(rendered.exitCode, 0) << said;
        EXPECT_NE(said.find(std::string("wide.png: ") + c.said), std::string::npos) << said;
        const auto run = Lumetra("decode '" + (dir / "wide.job").string() + "' --json --out '" +
                                 (dir / "sheets").string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        EXPECT_EQ(nlohmann::json::parse(run.out)["pages"][0]["setup"]["pageWidth"], c.pageWidth);
        const auto sheet = luma::host::ReadImage(dir / "sheets" / "wide-page-1.png");
        // The product holds for either direction of the sheet and makes sure the count below runs
        // over a whole page.
        ASSERT_EQ(sheet.width * sheet.height, 1592L * 1112);
        long white = 0;
        for (long y = 0; y < sheet.height; ++y)
            for (long x = 0; x < sheet.width; ++x) {
                const std::uint8_t* p = sheet.Pixel(x, y);
                // Adds 1 only when all three channels are 255; a dot with the slightest tint
                // counts as covered.
                white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            }
        EXPECT_EQ(white, c.whiteDots);
    }
}

TEST_F(Cli, AnImageThatIsNoImageIsReportedInOneLine) {
    // The name promises a JPEG but the content is plain text, so the refusal has to come from the
    // bytes.
    std::ofstream(dir / "notes.jpg") << "not a photo";
    const auto run = Lumetra("render '" + (dir / "notes.jpg").string() + "' -o '" +
                             (dir / "job").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.Both().find("not a JPEG, PNG or PPM image"), std::string::npos) << run.Both();
    // The failure must leave no output name behind, not even an empty file.
    EXPECT_FALSE(fs::exists(dir / "job"));
    EXPECT_FALSE(fs::exists(dir / "job.part"));
}

// The name shows the old file or a whole new one at every moment, also while
// two renders race for it; names that are no regular file are written into,
// never replaced.
TEST_F(Cli, RenderReplacesItsOutputInOneStepAndNeverReplacesADevice) {
    const fs::path out = dir / "job.prn";
    const std::string photoArg = "'" + (dir / "photo.ppm").string() + "'";
    ASSERT_EQ(Lumetra("render " + photoArg + " --model scsi -o '" + out.string() + "'").exitCode,
              0);
    const auto expected = ReadAll(out);
    // ReadAll gives nothing for a missing file, so without this check the comparisons below could
    // pass on two empty vectors.
    ASSERT_FALSE(expected.empty());
    std::string script;
    // Four renders run in the background at once, all writing to the same name. Each makes the
    // same job, so whichever finishes last, the file must equal `expected`.
    for (int i = 0; i < 4; ++i)
        script += std::string("'") + LUMETRA_PROGRAM + "' -q render " + photoArg +
                  " --model scsi -o '" + out.string() + "' >/dev/null 2>&1 & ";
    // A plain `wait` returns 0 however the renders ended; it only makes sure all four are over.
    // The byte comparison below judges the result.
    script += "wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadAll(out), expected);

    struct stat before {};
    ASSERT_EQ(::stat("/dev/null", &before), 0);
    EXPECT_EQ(Lumetra("render " + photoArg + " --model scsi -o /dev/null").exitCode, 0);
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // Together with the check for a character device, the same device number shows that no file
    // was renamed over /dev/null.
    EXPECT_EQ(after.st_rdev, before.st_rdev);

    const fs::path fifo = dir / "job.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader must start first and in the background, because opening a FIFO for writing blocks
    // until somebody reads it.
    const std::string reader =
        "cat '" + fifo.string() + "' > '" + (dir / "from-fifo").string() + "' & ";
    // `&& wait` lets `cat` finish its copy before the test reads it, and still passes on a failed
    // render's exit code.
    ASSERT_EQ(std::system((reader + "'" + LUMETRA_PROGRAM + "' -q render " + photoArg +
                           " --model scsi -o '" + fifo.string() + "' && wait")
                              .c_str()),
              0);
    EXPECT_EQ(ReadAll(dir / "from-fifo"), expected);
    EXPECT_TRUE(fs::is_fifo(fifo));

    // Standard output redirected to a file: the file gets the stream, /dev/stdout stays a link.
    const fs::path redirected = dir / "redirected.prn";
    for (const std::string name : {"/dev/stdout", "-"}) {
        SCOPED_TRACE(name);
        // Removed so that the second name cannot pass on what the first one wrote.
        fs::remove(redirected);
        ASSERT_EQ(std::system((std::string("'") + LUMETRA_PROGRAM + "' -q render " + photoArg +
                               " --model scsi -o " + name + " > '" + redirected.string() + "'")
                                  .c_str()),
                  0);
        EXPECT_EQ(ReadAll(redirected), expected);
    }
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));

    // On Linux each write to /dev/full fails with "no space left", which drives the write error
    // path without filling a disk.
    const auto full = Lumetra("render " + photoArg + " --model scsi -o /dev/full");
    EXPECT_EQ(full.exitCode, 1);
    // Compares the whole of standard error, so one line more would fail the test.
    EXPECT_EQ(full.err, "lumetra: /dev/full: cannot write: No space left on device\n");
    // Runs after the race, the special files and the failed write, so none of them may leave a
    // partial file in the folder. Only the extension is compared, whatever stands before it.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().extension(), ".part") << entry.path();
}

TEST_F(Cli, APartLeftByARunThatWasKilledIsRemovedByTheNextRun) {
    const fs::path out = dir / "job.prn";
    // The partial file lies beside the output, and its hidden name contains the output's name,
    // `job.prn`; the next render to that same output has to clear it away.
    const fs::path stale = dir / ".job.prn.2147483646.AbCdEf.part";
    std::ofstream(stale) << "half a job";
    ASSERT_EQ(Lumetra("render '" + (dir / "photo.ppm").string() + "' --model scsi -o '" +
                      out.string() + "'")
                  .exitCode,
              0);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(out));
}

}  // namespace
}  // namespace luma::render::testing
