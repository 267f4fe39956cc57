// What the program says when something is off: in one line of its own,
// naming the file or the key, and never a count it does not know.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/devmode.h"
#include "tests/program/program_folder.h"

namespace luma::testing {
namespace {

namespace fs = std::filesystem;

using Messages = ProgramFolder;

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) text += {digits[c >> 4], digits[c & 15]};
    return text;
}

std::size_t FilesIn(const fs::path& folder, const std::string& extension) {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        count += entry.path().extension() == extension;
    return count;
}

// A printer whose driver name the driver does not know, but with a stored
// record of the LPT/USB model, on USB001: it prints on the simulated printer
// there, and the job says which sheet came out.
TEST_F(Messages, APrinterOfAnotherDriverNameCountsTheSheetItPrinted) {
    ASSERT_EQ(Lumetra("printers").exitCode, 0);
    const fs::path record = dir_ / "usb.devmode";
    ASSERT_EQ(Lumetra("devmode defaults --model usb -o " + Quoted(record)).exitCode, 0);
    const fs::path list = State() / "spooler.json";
    nlohmann::json printers = nlohmann::json::parse(FileText(list));
    printers["printers"].push_back({{"name", "Office"},
                                    {"driver", "Some Other Driver"},
                                    {"port", "USB001"},
                                    {"comment", ""},
                                    {"devmode", Hex(FileText(record))}});
    std::ofstream(list) << printers.dump(2);

    ProgramRun run = Lumetra("-q print " + Quoted(Sample("photo.jpg")) + " --printer Office");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FilesIn(Printouts(), ".png"), 1u);
    EXPECT_NE(run.out.find("printed 1 page x 1 copy on \"Office\": 1 sheet in "), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("0 sheets"), std::string::npos) << run.out;
}

// A record print refuses is refused by render with the driver's own
// message, and read within the same bounds.
TEST_F(Messages, RenderChecksARecordAsPrintDoes) {
    const fs::path record = dir_ / "usb.devmode";
    ASSERT_EQ(Lumetra("devmode defaults --model usb -o " + Quoted(record)).exitCode, 0);
    std::string bytes = FileText(record);
    const SHORT sideways = 3;
    std::memcpy(bytes.data() + offsetof(DEVMODEW, dmOrientation), &sideways, sizeof sideways);
    const fs::path refused = dir_ / "sideways.devmode";
    std::ofstream(refused, std::ios::binary) << bytes;
    const fs::path big = dir_ / "big.devmode";
    std::ofstream(big, std::ios::binary) << FileText(record) << std::string((1 << 20) + 1, '\0');
    const fs::path shortRecord = dir_ / "short.devmode";
    std::ofstream(shortRecord, std::ios::binary) << FileText(record).substr(0, 100);

    const struct {
        fs::path record;
        std::string said;
    } cases[] = {{refused, "the driver refuses the settings: Invalid orientation."},
                 {big, big.string()},
                 {shortRecord, shortRecord.string() + ": not a settings record"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const ProgramRun print = Lumetra("print " + Quoted(Sample("photo.jpg")) +
                                         " --printer usb --devmode " + Quoted(c.record));
        const fs::path job = dir_ / "job.prn";
        const ProgramRun render = Lumetra("render " + Quoted(Sample("photo.jpg")) + " --devmode " +
                                          Quoted(c.record) + " -o " + Quoted(job));
        for (const ProgramRun* run : {&print, &render}) {
            EXPECT_EQ(run->exitCode, 1) << run->err;
            EXPECT_EQ(run->ErrLines(), 1) << run->err;
            EXPECT_NE(run->err.find(c.said), std::string::npos) << run->err;
        }
        EXPECT_FALSE(fs::exists(job));
    }
}

// A JPEG cut short prints what could be read of it, and both verbs that
// read photos say so in one line of their own, naming the file; libjpeg's
// own words never reach the terminal.
TEST_F(Messages, ADamagedJpegIsNamedInOneLineOfOurOwn) {
    const std::string whole = FileText(Sample("photo.jpg"));
    const fs::path damaged = dir_ / "damaged.jpg";
    std::ofstream(damaged, std::ios::binary) << whole.substr(0, whole.size() * 2 / 3);
    const std::string said =
        "warning: damaged.jpg: the file is damaged (cut short or corrupt); what could be read of "
        "it is on the page\n";
    const ProgramRun print = Lumetra("-q print " + Quoted(damaged) + " --printer usb");
    const ProgramRun render =
        Lumetra("-q render " + Quoted(damaged) + " -o " + Quoted(dir_ / "job.prn"));
    for (const ProgramRun* run : {&print, &render}) {
        EXPECT_EQ(run->exitCode, 0) << run->err;
        EXPECT_EQ(run->err, said);
    }
    EXPECT_EQ(FilesIn(Printouts(), ".png"), 1u);
    EXPECT_TRUE(fs::exists(dir_ / "job.prn"));
    // The whole file says nothing.
    const ProgramRun intact = Lumetra("-q print " + Quoted(Sample("photo.jpg")) + " --printer usb");
    EXPECT_EQ(intact.exitCode, 0);
    EXPECT_EQ(intact.err, "");
}

// A scenario that asks for something the simulated printers do not know is
// refused, naming the key, before anything prints.
TEST_F(Messages, AScenarioWithAnUnknownKeyIsRefusedNamingIt) {
    const struct {
        const char* scenario;
        const char* said;
    } cases[] = {
        {R"({"lpt": {"paperEmptyAfter": 0}})", "lpt.paperEmptyAfter: unknown key"},
        {R"({"lpt": {"faults": [{"kind": "paperEmpty", "afterPrints": 0}]}})",
         "lpt.faults[0].kind: unknown kind paperEmpty"},
        {R"({"lpt": {"faults": [{"kind": "partial", "bytes": 64, "atbyte": 100}]}})",
         "lpt.faults[0].atbyte: unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scenario);
        const fs::path scenario = dir_ / "scenario.json";
        std::ofstream(scenario) << c.scenario;
        const ProgramRun run = Lumetra("print " + Quoted(Sample("photo.jpg")) +
                                       " --printer usb --scenario " + Quoted(scenario));
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(run.ErrLines(), 1) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_TRUE(!fs::exists(Printouts()) || FilesIn(Printouts(), ".png") == 0);
    }
}

}  // namespace
}  // namespace luma::testing
