// `lumetra render` and `lumetra decode` as a user runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/render_fixture.h"
#include "host/core/image_io.h"

namespace luma::render::testing {
namespace {

namespace fs = std::filesystem;

struct Run {
    int exitCode;
    std::string out;
};

Run Lumetra(const std::string& arguments) {
    const std::string command = std::string("'") + LUMETRA_PROGRAM + "' -q --state '" +
                                (fs::temp_directory_path() / "lumetra-cli-state").string() + "' " + arguments +
                                " 2>&1";
    Run run{0, {}};
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("lumetra-cli-" + std::to_string(getpid()));
        fs::create_directories(dir);
        photo = SyntheticImage(300, 221, 6);
        luma::host::WriteImage(dir / "photo.ppm", photo);
        luma::host::WriteImage(dir / "photo.png", photo);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    luma::host::Image photo;
};

TEST_F(Cli, RenderWritesExactlyWhatThePluginWrote) {
    struct Case {
        const char* arguments;
        int model;
        SHORT paper, orientation, copies;
    };
    for (const Case& c : {Case{"--paper W", kBlockModel, 294, 1, 1}, Case{"--model scsi --paper L --landscape --copies 3",
                                                                          kScsiModel, 293, 2, 3}}) {
        SCOPED_TRACE(c.arguments);
        const auto run = Lumetra("render '" + (dir / "photo.ppm").string() + "' " + c.arguments + " -o '" +
                                 (dir / "job").string() + "'");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        TestPrinter printer(c.model);
        DriverDevMode record = JobRecord(printer.Handle(), c.paper, c.orientation);
        record.dmPublic.dmCopies = c.copies;
        EXPECT_TRUE(ReadAll(dir / "job") == RenderPage(c.model, record, &photo));
        EXPECT_FALSE(fs::exists(dir / "job.part"));
    }
}

TEST_F(Cli, DevmodeRecordIsTheJobsRecord) {
    TestPrinter printer(kBlockModel);
    DriverDevMode record = JobRecord(printer.Handle(), 295, 2);
    record.dmPrivate.colorAdjust[0] = 1;
    record.dmPrivate.colorAdjust[16] = 60;  // brightness of red
    record.dmPrivate.sharpness = 3;
    record.dmPrivate.sharpnessCoefficient = 20;
    std::ofstream(dir / "record.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(&record), sizeof record);
    const auto run = Lumetra("render '" + (dir / "photo.png").string() + "' --devmode '" +
                             (dir / "record.bin").string() + "' -o '" + (dir / "job").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(ReadAll(dir / "job") == RenderPage(kBlockModel, record, &photo));
}

TEST_F(Cli, DecodeListsChecksAndLaysOutTheSheets) {
    ASSERT_EQ(Lumetra("render '" + (dir / "photo.ppm").string() + "' '" + (dir / "photo.png").string() +
                      "' --model scsi -o '" + (dir / "two.job").string() + "'")
                  .exitCode,
              0);
    auto run = Lumetra("decode '" + (dir / "two.job").string() + "' --json --out '" + (dir / "sheets").string() + "'");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["commandSet"], "scsi");
    ASSERT_EQ(doc["pages"].size(), 2u);
    EXPECT_EQ(doc["pages"][0]["setup"]["pageWidth"], 1112);
    EXPECT_EQ(doc["pages"][0]["sheet"]["width"], 1592);
    EXPECT_TRUE(fs::exists(dir / "sheets" / "two-page-1.png"));
    EXPECT_TRUE(fs::exists(dir / "sheets" / "two-page-2.png"));
    const auto sheet = luma::host::ReadImage(dir / "sheets" / "two-page-2.png");
    EXPECT_EQ(sheet.width, 1592);
    EXPECT_EQ(sheet.height, 1112);

    run = Lumetra("decode '" + (dir / "two.job").string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("SCSI command set, 2 pages"), std::string::npos) << run.out;

    auto bytes = ReadAll(dir / "two.job");
    bytes.resize(5000);
    std::ofstream(dir / "cut.job", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 5000);
    run = Lumetra("decode '" + (dir / "cut.job").string() + "'");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.out.find("malformed job stream at byte"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("truncated"), std::string::npos) << run.out;
}

TEST_F(Cli, AnImageThatIsNoImageIsReportedInOneLine) {
    std::ofstream(dir / "notes.jpg") << "not a photo";
    const auto run = Lumetra("render '" + (dir / "notes.jpg").string() + "' -o '" + (dir / "job").string() + "'");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.out.find("not a JPEG, PNG or PPM image"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir / "job"));
    EXPECT_FALSE(fs::exists(dir / "job.part"));
}

}  // namespace
}  // namespace luma::render::testing
