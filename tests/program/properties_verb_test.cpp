// lumetra properties as a user runs it: the document sheet driven by a
// script, its dumps and pictures, what it stores and where, its exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "settings/driver_devmode.h"

namespace {

namespace fs = std::filesystem;
using luma::settings::DriverDevMode;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    // The JSON lines of `dump`, in order.
    std::vector<nlohmann::json> Dumps() const {
        std::vector<nlohmann::json> dumps;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line.front() == '{') dumps.push_back(nlohmann::json::parse(line));
        return dumps;
    }
};

const nlohmann::json* ControlOf(const nlohmann::json& dump, int id) {
    for (const auto& control : dump["controls"])
        if (control["id"] == id) return &control;
    return nullptr;
}

class PropertiesVerb : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lumetra-properties-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // `input` becomes the program's standard input.
    Outcome Lumetra(const std::string& arguments, const std::string& input = "") {
        const fs::path in = dir_ / "stdin.txt", out = dir_ / "stdout.txt",
                       err = dir_ / "stderr.txt";
        std::ofstream(in) << input;
        const std::string command =
            std::string("'") + LUMETRA_PROGRAM + "' --state '" + (dir_ / "state").string() + "' " +
            arguments + " <'" + in.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
        Outcome run;
        int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = Slurp(out);
        run.err = Slurp(err);
        return run;
    }

    // `lumetra properties --script <script> <arguments>`.
    Outcome Properties(const std::string& script, const std::string& arguments = "") {
        const fs::path path = dir_ / "script.txt";
        std::ofstream(path) << script;
        return Lumetra("properties --script '" + path.string() + "' " + arguments);
    }

    static std::string Slurp(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static DriverDevMode ReadRecord(const fs::path& path) {
        DriverDevMode record;
        std::memset(&record, 0, sizeof record);
        std::string bytes = Slurp(path);
        EXPECT_EQ(bytes.size(), sizeof record);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }

    fs::path dir_;
};

TEST_F(PropertiesVerb, TheSheetOfAFreshStateGivesExactlyWhatWasChosen) {
    const std::string out = (dir_ / "out.devmode").string();
    Outcome run = Properties(
        "# Paper page\n"
        "select 1000 W\n"
        "click 1002\n"
        "type 1004 3\n"
        "click 1090\n"
        "click 1090\n"
        "tab Options\n"
        "select 1048 3 parts\n"
        "select 1000 User definition\n"
        "type 1081 12\n"
        "type 1082 7\n"
        "dump\n"
        "ok\n",
        "-o '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ(dumps[0]["template"], 120);
    EXPECT_EQ(dumps[0]["beeps"], 0);
    EXPECT_EQ(dumps[0]["changed"], true);

    DriverDevMode record = ReadRecord(out);
    EXPECT_TRUE(luma::settings::HasOwnHeader(record.dmPublic));
    EXPECT_EQ(record.dmPublic.dmPaperSize, 294);
    EXPECT_EQ(record.dmPrivate.paperCode, 294);
    EXPECT_EQ(record.dmPublic.dmOrientation, 2);
    EXPECT_EQ(record.dmPublic.dmCopies, 3);
    EXPECT_EQ(record.dmPublic.dmScale, 100);
    EXPECT_EQ(record.dmPrivate.continuousPrint, 0);
    EXPECT_EQ(record.dmPrivate.multiCutSelection, 2);
    EXPECT_EQ(record.dmPrivate.cutCount, 2);
    EXPECT_EQ(record.dmPrivate.cutPosition1, 763);
    EXPECT_EQ(record.dmPrivate.cutPosition2, 1527);
    EXPECT_EQ(record.dmPrivate.cutPosition3, -1);
    EXPECT_EQ(record.dmPrivate.marginCut, 1);
    EXPECT_EQ(record.dmPrivate.sharpness, 3);
    EXPECT_EQ(record.dmPrivate.sharpnessCoefficient, 12);
    EXPECT_EQ(record.dmPrivate.sharpnessOffset, 7);
    EXPECT_EQ(record.dmPrivate.density, 0);
    EXPECT_EQ(record.dmPrivate.pageWidthDots, 2788);

    // The record prints the cut sheet.
    Outcome print = Lumetra(std::string("print --devmode '") + out + "' '" + LUMA_SOURCE_DIR +
                            "/samples/photo.jpg'");
    ASSERT_EQ(print.exitCode, 0) << print.err;
    nlohmann::json side;
    for (const auto& entry : fs::directory_iterator(dir_ / "state" / "printouts"))
        if (entry.path().extension() == ".json") side = nlohmann::json::parse(Slurp(entry.path()));
    EXPECT_EQ(side["copies"], 3);
    EXPECT_EQ(side["cuts"], nlohmann::json::array({763, 1527}));
    EXPECT_EQ(side["sharpness"], 3);
    EXPECT_EQ(side["sharpnessCoefficient"], 12);
    EXPECT_EQ(side["sharpnessOffset"], 7);
}

TEST_F(PropertiesVerb, RefusedValuesBeepAndKeepThePage) {
    Outcome run = Properties(
        "type 1004 241\n"
        "tab 1\n"
        "dump\n"
        "type 1004 2\n"
        "type 1005 24\n"
        "tab 1\n"
        "dump\n"
        "type 1005 100\n"
        "type 1004 0\n"
        "click 1090\n"
        "tab 1\n"
        "dump\n"
        "cancel\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 3u) << run.out;
    EXPECT_EQ(dumps[0]["template"], 110);
    EXPECT_EQ(dumps[0]["beeps"], 1);
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["focused"], true);
    EXPECT_EQ(dumps[1]["template"], 110);
    EXPECT_EQ(dumps[1]["beeps"], 2);
    EXPECT_EQ((*ControlOf(dumps[1], 1005))["focused"], true);
    // Copies 0 with continuous print: set to 1 without a sound.
    EXPECT_EQ(dumps[2]["template"], 120);
    EXPECT_EQ(dumps[2]["beeps"], 2);
}

TEST_F(PropertiesVerb, ChangingThePaperResetsTheCutsAndCustomCutKeepsItsRules) {
    const std::string out = (dir_ / "out.devmode").string();
    Outcome run = Properties(
        "select 1000 W\n"
        "tab 1\n"
        "select 1048 2 parts\n"
        "tab 0\n"
        "select 1000 X\n"
        "tab 1\n"
        "dump\n"
        "select 1048 Custom...\n"
        "dump\n"
        "click 1010\n"
        "type 1011 10\n"
        "ok\n"
        "dump\n"
        "cancel\n"
        "dump\n"
        "ok\n",
        "-o '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 4u) << run.out;
    EXPECT_EQ((*ControlOf(dumps[0], 1048))["selection"], 0)
        << "the new paper starts without a division";
    EXPECT_EQ(dumps[1]["template"], 114);
    EXPECT_EQ((*ControlOf(dumps[1], 1011))["text"], "89.0");
    EXPECT_EQ(dumps[2]["template"], 114) << "a part of 1.0 mm is refused";
    EXPECT_EQ(dumps[2]["beeps"], 1);
    EXPECT_EQ(dumps[3]["template"], 120);
    EXPECT_EQ((*ControlOf(dumps[3], 1048))["selection"], 3)
        << "Cancel still selects the remembered division";
    DriverDevMode record = ReadRecord(out);
    EXPECT_EQ(record.dmPrivate.paperCode, 295);
    EXPECT_EQ(record.dmPrivate.multiCutSelection, -1);
    EXPECT_EQ(record.dmPrivate.cutCount, 1);
    EXPECT_EQ(record.dmPrivate.cutPosition1, 890);
}

TEST_F(PropertiesVerb, ReadOnlyDisablesTheSettingsAndStoresNothing) {
    Outcome run = Properties("dump\ntab 1\ndump\nok\n", "--read-only");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 2u) << run.out;
    for (int id : {1015, 1000, 1020, 1039, 1021, 1022, 1018, 1001, 1002, 1016, 1004, 1009, 1038,
                   1017, 1005, 1008, 1019, 1025})
        EXPECT_EQ((*ControlOf(dumps[0], id))["enabled"], false) << id;
    EXPECT_EQ((*ControlOf(dumps[0], 1090))["enabled"], true);
    EXPECT_EQ((*ControlOf(dumps[0], 1003))["enabled"], true);
    for (int id : {1023, 1006, 1024, 1000, 1081, 1080, 1120, 1082, 1052, 1121, 1127, 1047, 1007,
                   1128, 1048, 1055})
        EXPECT_EQ((*ControlOf(dumps[1], id))["enabled"], false) << id;
    EXPECT_NE(run.err.find("stay as they were"), std::string::npos) << run.err;
    auto spooler = nlohmann::json::parse(Slurp(dir_ / "state" / "spooler.json"));
    for (const auto& printer : spooler["printers"])
        EXPECT_EQ(printer["devmode"], "") << "no stored settings";
}

TEST_F(PropertiesVerb, OkStoresThePrintingPreferencesThatPrintStartsFrom) {
    Outcome first = Properties("type 1004 2\nok\n");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "printing preferences of \"VELDRAN LUMETRA-DX(SCSI)\" stored\n");
    Outcome again = Properties("dump\ncancel\n");
    EXPECT_EQ(again.exitCode, 2);
    EXPECT_NE(again.out.find("\ncancelled: nothing changed\n"), std::string::npos) << again.out;
    auto dumps = again.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["text"], "2");
    Outcome print = Lumetra(std::string("print '") + LUMA_SOURCE_DIR + "/samples/photo.jpg'");
    ASSERT_EQ(print.exitCode, 0) << print.err;
    EXPECT_NE(print.out.find("x 2 copies"), std::string::npos) << print.out;
}

TEST_F(PropertiesVerb, ApplyThenCancelKeepsWhatWasApplied) {
    const std::string out = (dir_ / "out.devmode").string();
    Outcome run = Properties("type 1004 4\napply\ntype 1004 9\ncancel\n", "-o '" + out + "'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadRecord(out).dmPublic.dmCopies, 4);
    Outcome cancelled =
        Properties("type 1004 5\ncancel\n", "-o '" + (dir_ / "never.devmode").string() + "'");
    EXPECT_EQ(cancelled.exitCode, 2);
    EXPECT_FALSE(fs::exists(dir_ / "never.devmode"));
}

TEST_F(PropertiesVerb, SpinArrowsMoveTheValues) {
    Outcome run = Properties("spin 1009 up 2\nspin 1008 down\ndump\ncancel\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << run.out;
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["text"], "3");
    EXPECT_EQ((*ControlOf(dumps[0], 1005))["text"], "99");
    EXPECT_EQ(dumps[0]["changed"], true);
}

TEST_F(PropertiesVerb, JapaneseTemplatesAndPictures) {
    Outcome run = Properties("dump\nshot paper\nclick 1003\nshot about\nok\ncancel\n",
                             "--lang ja --shots '" + (dir_ / "shots").string() + "'");
    EXPECT_EQ(run.exitCode, 2) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    std::string label = (*ControlOf(dumps[0], 1015))["text"];
    EXPECT_NE(label, "Paper Si&ze :") << "the Japanese template";
    for (const char* name : {"paper.png", "about.png"}) {
        std::string png = Slurp(dir_ / "shots" / name);
        ASSERT_GT(png.size(), 8u) << name;
        EXPECT_EQ(png.substr(1, 3), "PNG") << name;
    }
}

TEST_F(PropertiesVerb, AScriptErrorNamesItsLine) {
    Outcome unknown = Properties("dump\n# a comment\nfrobnicate 3\n");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("line 3"), std::string::npos) << unknown.err;
    EXPECT_TRUE(unknown.out.empty()) << "the script is checked before the sheet opens";
    Outcome missing = Properties("click 4242\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("line 1"), std::string::npos) << missing.err;
    Outcome shotName = Properties("shot ../escape\n", "--shots '" + dir_.string() + "'");
    EXPECT_EQ(shotName.exitCode, 1);
    EXPECT_FALSE(fs::exists(dir_.parent_path() / "escape.png"));
}

TEST_F(PropertiesVerb, StandardInputIsTakenLineByLine) {
    // The first line runs (its dump is out) before the mistake on the second is met.
    Outcome run = Lumetra("properties --script -", "dump\nbogus\nok\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.Dumps().size(), 1u) << run.out;
    EXPECT_NE(run.err.find("line 2"), std::string::npos) << run.err;
    Outcome ok = Lumetra("properties --script - -o '" + (dir_ / "in.devmode").string() + "'",
                         "type 1004 6\nok\n");
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ReadRecord(dir_ / "in.devmode").dmPublic.dmCopies, 6);
}

TEST_F(PropertiesVerb, AnEmptyOutputFileNameIsRefusedAndNothingIsStored) {
    Outcome run = Properties("type 1004 3\nok\n", "-o ''");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("--out: the file name is empty"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    Outcome after = Properties("dump\ncancel\n");
    auto dumps = after.Dumps();
    ASSERT_EQ(dumps.size(), 1u) << after.out;
    EXPECT_EQ((*ControlOf(dumps[0], 1004))["text"], "1") << "the preferences were not stored";
}

TEST_F(PropertiesVerb, TheEndOfTheScriptCancels) {
    Outcome run = Properties("type 1004 5\n");
    EXPECT_EQ(run.exitCode, 2) << run.err;
}

TEST_F(PropertiesVerb, ThePrinterSheet) {
    Outcome run = Properties("dump\nok\n", "--device");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    auto dumps = run.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["template"], 101);
}

}  // namespace
