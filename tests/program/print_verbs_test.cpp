// The verbs around printing, run as a user runs them: the lumetra program
// on a fresh state folder, its output, its one-line errors and exit codes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;

using Outcome = luma::testing::ProgramRun;

class HostVerbs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = luma::testing::FreshTestFolder();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    Outcome Lumetra(const std::string& arguments) {
        return luma::testing::RunProgram(LUMETRA_PROGRAM,
                                         "--state " + luma::testing::ShellQuote((dir_ / "state").string()) + " " + arguments);
    }

    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(HostVerbs, PrintersListsTheReadyMadePrintersWithOneDefault) {
    Outcome run = Lumetra("printers");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("VELDRAN LUMETRA-DX(SCSI)       SCSI     LUMETRA(1:0:4)   ready"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("VELDRAN LUMETRA-DX(LPT/USB)    LPT/USB  USB001           ready"), std::string::npos)
        << run.out;
    std::size_t defaults = 0;
    for (std::size_t at = run.out.find(" yes\n"); at != std::string::npos; at = run.out.find(" yes\n", at + 1))
        ++defaults;
    EXPECT_EQ(defaults, 1u);
    EXPECT_TRUE(fs::is_directory(dir_ / "state" / "printouts"));
    EXPECT_TRUE(fs::exists(dir_ / "state" / "spooler.json"));
}

TEST_F(HostVerbs, CapsAnswersByNameOrNumberWithTheOutput) {
    Outcome names = Lumetra("caps papernames --printer usb");
    ASSERT_EQ(names.exitCode, 0) << names.err;
    EXPECT_EQ(names.out,
              "DC_PAPERNAMES (16) on \"VELDRAN LUMETRA-DX(LPT/USB)\": 5\n  \"M\"\n  \"L\"\n  \"W\"\n  \"X\"\n  "
              "\"Postcard\"\n");
    Outcome copies = Lumetra("caps 18");
    EXPECT_EQ(copies.out, "DC_COPIES (18) on \"VELDRAN LUMETRA-DX(SCSI)\": 240\n");
    Outcome unknown = Lumetra("caps 40");
    EXPECT_EQ(unknown.exitCode, 0);
    EXPECT_EQ(unknown.out, "capability 40 (40) on \"VELDRAN LUMETRA-DX(SCSI)\": GDI_ERROR (not answered)\n");
    Outcome bad = Lumetra("caps DC_NONSENSE");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "lumetra: unknown capability \"DC_NONSENSE\" (a DC_ name such as DC_PAPERS, or a number)\n");
}

TEST_F(HostVerbs, DevmodeConvertWritesTheDriversRecordAndCheckSpeaksItsMessage) {
    // A public header alone, landscape, 3 copies: the conversion keeps both.
    std::string header(220, '\0');
    header[64] = 0x01, header[65] = 0x04;               // dmSpecVersion 0x401
    header[68] = static_cast<char>(220);                // dmSize
    header[72] = 0x01, header[73] = 0x01;               // dmFields: orientation, copies
    header[76] = 2;                                     // dmOrientation
    header[86] = 3;                                     // dmCopies
    { std::ofstream(dir_ / "foreign.devmode", std::ios::binary) << header; }
    Outcome convert = Lumetra("devmode convert '" + (dir_ / "foreign.devmode").string() + "' -o '" +
                          (dir_ / "own.devmode").string() + "' --printer scsi");
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    ASSERT_EQ(fs::file_size(dir_ / "own.devmode"), 2368u);
    std::string own = Slurp(dir_ / "own.devmode");
    EXPECT_EQ(own[76], 2) << "orientation taken";
    EXPECT_EQ(own[86], 3) << "copies taken";
    EXPECT_EQ(own[220], 1) << "model of the SCSI printer";

    Outcome accepted = Lumetra("devmode check '" + (dir_ / "own.devmode").string() + "'");
    EXPECT_EQ(accepted.exitCode, 0) << accepted.err;

    own[84] = 24, own[85] = 0;  // dmScale 24
    { std::ofstream(dir_ / "scale.devmode", std::ios::binary) << own; }
    Outcome refused = Lumetra("devmode check '" + (dir_ / "scale.devmode").string() + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "lumetra: " + (dir_ / "scale.devmode").string() + ": Invalid scale factor.\n");

    Outcome japanese = Lumetra("--lang ja devmode check '" + (dir_ / "scale.devmode").string() + "'");
    EXPECT_EQ(japanese.err, "lumetra: " + (dir_ / "scale.devmode").string() + ": 拡大縮小率が無効です。\n");

    { std::ofstream(dir_ / "short.devmode", std::ios::binary) << "a few bytes"; }
    Outcome tooShort = Lumetra("devmode check '" + (dir_ / "short.devmode").string() + "'");
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_NE(tooShort.err.find("not a settings record"), std::string::npos) << tooShort.err;
    EXPECT_EQ(tooShort.err.find('\n'), tooShort.err.size() - 1) << "one line";

    Outcome missingOut = Lumetra("devmode convert '" + (dir_ / "missing.devmode").string() + "' -o '" +
                             (dir_ / "never.devmode").string() + "'");
    EXPECT_EQ(missingOut.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir_ / "never.devmode")) << "nothing half written";
}

TEST_F(HostVerbs, PrintEndsWithOneSummaryLineAndLeavesTheSheets) {
    Outcome run = Lumetra(std::string("print '") + LUMA_SOURCE_DIR + "/samples/photo.jpg' --printer scsi --copies 2");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
    EXPECT_EQ(last, "printed 1 page x 2 copies on \"VELDRAN LUMETRA-DX(SCSI)\": 1 sheet in " +
                        (dir_ / "state" / "printouts").string() + "\n");
    std::size_t pngs = 0, sides = 0;
    for (const auto& entry : fs::directory_iterator(dir_ / "state" / "printouts")) {
        pngs += entry.path().extension() == ".png";
        sides += entry.path().extension() == ".json";
    }
    EXPECT_EQ(pngs, 1u);
    EXPECT_EQ(sides, 1u);
}

TEST_F(HostVerbs, PrintErrorsAreOneLineWithANonZeroExit) {
    Outcome missing = Lumetra("print '" + (dir_ / "nothing.jpg").string() + "'");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "lumetra: " + (dir_ / "nothing.jpg").string() + ": no such file\n");
    Outcome paper = Lumetra(std::string("print '") + LUMA_SOURCE_DIR + "/samples/photo.jpg' --paper A5");
    EXPECT_EQ(paper.exitCode, 1);
    EXPECT_EQ(paper.err, "lumetra: unknown paper \"A5\" (papers: M, L, W, X, Postcard)\n");
    EXPECT_TRUE(fs::is_empty(dir_ / "state" / "printouts"));
}

}  // namespace
