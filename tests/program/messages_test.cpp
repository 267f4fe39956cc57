// What the program says when something is off: in one line of its own,
// naming the file or the key, and never a count it does not know.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/program_run.h"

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
    for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().extension() == extension;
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
    EXPECT_NE(run.out.find("printed 1 page x 1 copy on \"Office\": 1 sheet in "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("0 sheets"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace luma::testing
