// `lumetra devmode defaults|show`: the record formed for each model, the
// listing of every field, and the program run as a user runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "host/core/devmode_defaults.h"
#include "host/core/devmode_fields.h"
#include "host/core/devmode_show.h"
#include "settings/driver_devmode.h"
#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace luma::host {
namespace {

using luma::settings::DriverDevMode;

// The span refers to the record's own memory and copies nothing, so the record must outlive it.
std::span<const std::uint8_t> BytesOf(const DriverDevMode& record) {
    return {reinterpret_cast<const std::uint8_t*>(&record), sizeof record};
}

// Each field has to start where the one before it ended, so a gap, an overlap or a wrong order
// fails at the first field out of place. The final total catches fields missing at the end of the
// table.
TEST(DevmodeFieldTable, CoversTheWholeRecordInOrderWithoutGaps) {
    std::size_t next = 0;
    for (const DevmodeField& f : DevmodeFields()) {
        EXPECT_EQ(f.offset, next) << f.name;
        next = f.offset + f.size;
    }
    EXPECT_EQ(next, 2368u);
}

// What differs between the models; the other defaults checked by the test below are the same for
// both.
struct ModelCase {
    int model;
    std::u16string driver;
    short commandSet;
};

class DefaultRecord : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DefaultRecord, HoldsTheModelsDefaults) {
    // With an empty printer name the record carries the driver's name as its device name.
    const DriverDevMode r = BuildDefaultRecord(GetParam().model, u"");
    EXPECT_EQ(std::u16string(r.dmPublic.dmDeviceName, GetParam().driver.size()), GetParam().driver);
    EXPECT_EQ(r.dmPublic.dmSpecVersion, 0x401);
    EXPECT_EQ(r.dmPublic.dmDriverVersion, 0x500);
    // The low digit 3 sets the bits for orientation and paper size. Those for paper length (4) and
    // paper width (8) are clear, although both fields are filled in.
    EXPECT_EQ(r.dmPublic.dmFields, 0x6F13u);
    EXPECT_EQ(r.dmPublic.dmPaperSize, 292);
    // DEVMODE gives paper sizes in tenths of a millimetre, so this is 93.0 by 133.0 mm. At 304
    // dots per inch that is close to the 1112 by 1592 dots expected below.
    EXPECT_EQ(r.dmPublic.dmPaperWidth, 930);
    EXPECT_EQ(r.dmPublic.dmPaperLength, 1330);
    EXPECT_EQ(r.dmPublic.dmPrintQuality, 304);
    EXPECT_EQ(r.dmPublic.dmYResolution, 304);
    const auto& p = r.dmPrivate;
    EXPECT_EQ(p.modelNumber, GetParam().model);
    EXPECT_EQ(p.pageWidthDots, 1112);
    EXPECT_EQ(p.pageHeightDots, 1592);
    // The page goes out turned: its height of 1592 dots lies across the head and its width of 1112
    // dots runs along the feed.
    EXPECT_EQ(p.headWidthDots, 1592);
    EXPECT_EQ(p.feedLengthDots, 1112);
    EXPECT_EQ(p.resolutionCode, 1000);
    EXPECT_EQ(p.marginCut, 1);
    EXPECT_EQ(p.commandSet, GetParam().commandSet);
    EXPECT_EQ(p.printMethod, -1);
    EXPECT_EQ(p.methodOption, -1);
    EXPECT_EQ(p.sharpness, 1);
    EXPECT_EQ(p.customCutLimit, 1);
    EXPECT_EQ(p.presetCutCount, 0);
    // Four identity curves switched off, colour adjustment off with the Same boxes checked.
    std::vector<std::uint8_t> curves(2067, 0);
    // The block is 3 leading bytes and four curves of 516 bytes, 3 + 4 * 516 = 2067. In each curve
    // the point count is at byte 3, 256 inputs start at byte 4 and 256 outputs at byte 260. The
    // points are (0, 0) and (255, 255): c[5] is the second input, and the memset fills the outputs
    // from the second one to the end with 255.
    for (int k = 0; k < 4; ++k) {
        std::uint8_t* c = curves.data() + 3 + 516 * k;
        c[0] = 1;
        c[1] = c[2] = 128;
        c[3] = 2;
        c[5] = 255;
        std::memset(c + 261, 255, 255);
    }
    EXPECT_EQ(std::vector<std::uint8_t>(p.toneCurves, p.toneCurves + 2067), curves);
    // The first byte is the switch, the next three are the Same flags. The 18 bytes not listed are
    // zero by initialization, so the comparison also requires every adjustment value to be 0.
    const std::uint8_t adjust[22] = {0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(p.colorAdjust, adjust, 22), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, DefaultRecord,
                         ::testing::Values(ModelCase{1, u"VELDRAN LUMETRA-DX(SCSI)", 0},
                                           ModelCase{2, u"VELDRAN LUMETRA-DX(LPT/USB)", 1}));

TEST(DefaultRecordName, ThePrinterNameFillsAtMost32Units) {
    // The name has 40 characters and the field 32 units. The cut name fills the field with no
    // terminating zero, so the check passes the length and does not look for an end.
    const DriverDevMode r = BuildDefaultRecord(2, u"0123456789012345678901234567890123456789");
    EXPECT_EQ(std::u16string(r.dmPublic.dmDeviceName, 32), u"01234567890123456789012345678901");
    EXPECT_EQ(r.dmPrivate.modelNumber, 2);
}

TEST(DevmodeTable, ListsEveryFieldByNameWithItsMeaning) {
    DriverDevMode r = BuildDefaultRecord(1, u"Desk");
    // Two values are moved off their defaults so that the listing has to explain them: -2 is shown
    // as a custom selection of 2 cuts, and a first curve byte of 1 as curves that are applied.
    r.dmPrivate.multiCutSelection = -2;
    r.dmPrivate.toneCurves[0] = 1;
    const std::string table = FormatDevmodeTable(BytesOf(r));
    // The spaces on both sides keep a field's name from being found inside a longer one.
    for (const DevmodeField& f : DevmodeFields())
        EXPECT_NE(table.find(std::string(" ") + f.name + " "), std::string::npos) << f.name;
    // The expected texts include the padding between the columns, so a changed column width fails
    // here too.
    for (const char* line : {"dmDeviceName           \"Desk\"", "dmPaperSize            292  (M)",
                             "commandSet             0  (SCSI command set)",
                             "multiCutSelection      -2  (custom, 2 cuts)",
                             "toneCurves             applied, all channels through the All curve",
                             "All: identity (0,0) (255,255)", "the driver's own header"})
        EXPECT_NE(table.find(line), std::string::npos) << line;
}

TEST(DevmodeTable, AHeaderOnlyRecordShowsThePublicFields) {
    const DriverDevMode r = BuildDefaultRecord(1, u"Desk");
    // 220 bytes is the public DEVMODE part alone. Its last field, dmPanningHeight, must still be
    // listed, while modelNumber from the private part must not.
    const std::string table = FormatDevmodeTable(BytesOf(r).first(220));
    EXPECT_NE(table.find("dmPanningHeight"), std::string::npos);
    EXPECT_EQ(table.find("modelNumber"), std::string::npos);
    EXPECT_NE(table.find("no driver-private part"), std::string::npos);
}

TEST(DevmodeJson, CarriesEveryFieldWithTheRecordsValues) {
    DriverDevMode r = BuildDefaultRecord(2, u"Desk");
    r.dmPrivate.cutPosition2 = -1;
    // Low byte first, FB FF is 0xFFFB, which is -5 as a signed 16-bit number.
    r.dmPrivate.colorAdjust[4] = 0xFB;  // gamma red -5, unaligned in the record
    r.dmPrivate.colorAdjust[5] = 0xFF;
    // Skips the 3 leading bytes, two curves of 516 bytes and the 4 bytes before the inputs, then
    // takes index 1. The JSON must show the 200 at curves[2], inputs[1].
    r.dmPrivate.toneCurves[3 + 516 * 2 + 4 + 1] = 200;  // second input of the Blue curve
    const auto json = DevmodeToJson(BytesOf(r));
    for (const DevmodeField& f : DevmodeFields()) EXPECT_TRUE(json.contains(f.name)) << f.name;
    EXPECT_EQ(json["dmDeviceName"], "Desk");
    EXPECT_EQ(json["dmFields"], 0x6F13);
    EXPECT_EQ(json["modelNumber"], 2);
    EXPECT_EQ(json["commandSet"], 1);
    EXPECT_EQ(json["printMethod"], -1);
    EXPECT_EQ(json["cutPosition2"], -1);
    EXPECT_EQ(json["colorAdjust"]["gamma"], nlohmann::json::array({-5, 0, 0}));
    EXPECT_EQ(json["colorAdjust"]["gammaSame"], 1);
    EXPECT_EQ(json["toneCurves"]["curves"][2]["name"], "Blue");
    EXPECT_EQ(json["toneCurves"]["curves"][2]["inputs"][1], 200);
    // The arrays are given at full length and not cut to the number of points in use.
    EXPECT_EQ(json["toneCurves"]["curves"][3]["outputs"].size(), 256u);
    EXPECT_EQ(json["reserved2"], nlohmann::json::array({0, 0}));
    EXPECT_TRUE(json["ownHeader"]);
}

using luma::testing::ProgramRun;

ProgramRun RunLumetra(const std::string& arguments) {
    return luma::testing::RunProgram(LUMETRA_PROGRAM, arguments);
}

class LumetraProgram : public ::testing::Test {
  protected:
    // Each test gets its own folder with an empty state folder in it, so no test sees printers or
    // settings left by another.
    void SetUp() override {
        dir_ = luma::testing::FreshTestFolder();
        std::filesystem::create_directories(dir_ / "state");
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Ends with a space so that a command can be appended directly.
    std::string State() const { return "--state " + (dir_ / "state").string() + " "; }
    std::filesystem::path dir_;
};

TEST_F(LumetraProgram, DefaultsWritesTheRecordAndShowReadsItBack) {
    const auto file = dir_ / "scsi.devmode";
    ProgramRun made = RunLumetra(State() + "-q devmode defaults --model scsi -o " + file.string());
    ASSERT_EQ(made.exitCode, 0) << made.err;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // The size is asserted first because the memcmp below reads 2368 bytes from the buffer.
    ASSERT_EQ(bytes.size(), 2368u);
    // The same record is built inside the test, so the file the program wrote has to match it byte
    // for byte.
    const DriverDevMode expected = BuildDefaultRecord(1, u"");
    EXPECT_EQ(std::memcmp(bytes.data(), &expected, 2368), 0);
    // The printer existed only for the command: the state folder has none.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "state" / "spooler.json"));

    ProgramRun shown = RunLumetra(State() + "devmode show --json " + file.string());
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto json = nlohmann::json::parse(shown.out);
    EXPECT_EQ(json["modelNumber"], 1);
    EXPECT_EQ(json["commandSet"], 0);
    EXPECT_EQ(json["dmPaperSize"], 292);
}

TEST_F(LumetraProgram, UsbDefaultsGoToTheStandardOutput) {
    ProgramRun made = RunLumetra(State() + "devmode defaults --model usb --printer-name Kiosk");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Without -o the raw record goes to the standard output. The exact size shows that no message
    // was mixed into it.
    ASSERT_EQ(made.out.size(), 2368u);
    DriverDevMode record;
    std::memcpy(&record, made.out.data(), sizeof record);
    EXPECT_EQ(record.dmPrivate.modelNumber, 2);
    EXPECT_EQ(record.dmPrivate.commandSet, 1);
    // "Kiosk" is shorter than the field, so the string can be read up to its terminating zero.
    EXPECT_EQ(std::u16string(record.dmPublic.dmDeviceName), u"Kiosk");
}

TEST_F(LumetraProgram, ErrorsAreOneLine) {
    const auto shortFile = dir_ / "short.devmode";
    std::ofstream(shortFile, std::ios::binary) << std::string(100, '\0');
    // Each case is a command that must fail and a part of the message it must give. /dev/zero has
    // no end, so it has to be refused by its kind and not by reading it to find its length.
    const struct {
        std::string arguments;
        std::string says;
    } cases[] = {
        {"devmode show " + (dir_ / "missing").string(), "missing: no such file"},
        {"devmode show " + shortFile.string(), "short.devmode: not a settings record (100 bytes"},
        {"devmode show /dev/zero", "/dev/zero: not a settings record file (not a regular file)"},
        {"devmode show " + dir_.string(), ": not a settings record file (a folder)"},
        {"devmode defaults --model scsi -o " + (dir_ / "no" / "such" / "dir" / "f").string(),
         "cannot"},
    };
    for (const auto& c : cases) {
        ProgramRun run = RunLumetra(State() + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the program's name.
        EXPECT_EQ(run.err.rfind("lumetra: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Exactly one newline means one complete line, and the empty standard output shows that
        // the failed command printed no partial result.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

}  // namespace
}  // namespace luma::host
