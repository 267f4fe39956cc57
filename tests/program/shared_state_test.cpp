// Two programs on one state folder, as a person and a script use it: a
// sheet or the port dialog stays open in one while another stores its own
// changes; closing the first with OK stores only what it changed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/program/program_folder.h"

namespace {

using luma::testing::FileText;
using luma::testing::ProgramFolder;
using luma::testing::Quoted;

class SharedState : public ProgramFolder {
  protected:
    // A program whose dialog is driven line by line through its standard
    // input (`--script -`), as a person types; its output goes to a file.
    class Typed {
      public:
        Typed(const SharedState& test, const std::string& arguments)
            : out_(test.dir_ / "typed.txt") {
            const std::string command = std::string("'") + LUMETRA_PROGRAM + "' --state " +
                                        Quoted(test.State()) + " " + arguments + " >" +
                                        Quoted(out_) + " 2>&1";
            pipe_ = ::popen(command.c_str(), "w");
        }
        ~Typed() {
            if (pipe_) ::pclose(pipe_);
        }
        // Types the line and waits until the program's output holds `awaited`.
        bool Type(const std::string& line, const std::string& awaited) {
            if (!pipe_ || std::fputs((line + "\n").c_str(), pipe_) < 0 || std::fflush(pipe_) != 0)
                return false;
            for (int i = 0; i < 600; ++i) {
                if (FileText(out_).find(awaited) != std::string::npos) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            return false;
        }
        // Types the last lines and waits for the end: the exit code.
        int Finish(const std::string& lines) {
            std::fputs(lines.c_str(), pipe_);
            const int status = ::pclose(pipe_);
            pipe_ = nullptr;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::string Output() const { return FileText(out_); }

      private:
        std::filesystem::path out_;
        FILE* pipe_ = nullptr;
    };

    // The stored settings record of the printer whose name holds `part`, as hex.
    std::string StoredRecord(const std::string& part) const {
        const auto list = nlohmann::json::parse(FileText(State() / "spooler.json"));
        for (const auto& printer : list["printers"])
            if (printer["name"].get<std::string>().find(part) != std::string::npos)
                return printer["devmode"].get<std::string>();
        ADD_FAILURE() << "no printer " << part;
        return {};
    }
};

TEST_F(SharedState, OkInOneSheetKeepsThePreferencesAnotherProgramStoredMeanwhile) {
    ASSERT_EQ(Lumetra("printers").exitCode, 0);
    Typed sheet(*this, "properties --printer SCSI --script -");
    ASSERT_TRUE(sheet.Type("dump", "\"template\"")) << sheet.Output();

    const std::string script = (dir_ / "usb.txt").string();
    std::ofstream(script) << "select 1000 W\nok\n";
    const auto usb = Lumetra("properties --printer LPT/USB --script " + Quoted(script));
    ASSERT_EQ(usb.exitCode, 0) << usb.err;
    const std::string usbRecord = StoredRecord("LPT/USB");
    ASSERT_FALSE(usbRecord.empty());

    EXPECT_EQ(sheet.Finish("ok\n"), 0) << sheet.Output();
    EXPECT_EQ(StoredRecord("LPT/USB"), usbRecord) << "the other printer's preferences stay";
    EXPECT_FALSE(StoredRecord("SCSI").empty());
}

TEST_F(SharedState, OkInThePortDialogKeepsWhatAPrintStoredMeanwhile) {
    Typed dialog(*this, "ports configure 'LUMETRA(1:0:4)' --script -");
    ASSERT_TRUE(dialog.Type("dump", "\"template\"")) << dialog.Output();
    // A print through the language monitor stores its time-outs the first time.
    const auto print = Lumetra("print --printer LPT1 " + Quoted(Sample("photo.jpg")));
    ASSERT_EQ(print.exitCode, 0) << print.err;
    ASSERT_NE(FileText(State() / "registry.json").find("ReadTimeout"), std::string::npos);

    EXPECT_EQ(dialog.Finish("click 1003\nok\n"), 0) << dialog.Output();
    const std::string registry = FileText(State() / "registry.json");
    EXPECT_NE(registry.find("ReadTimeout"), std::string::npos) << registry;
    EXPECT_NE(dialog.Output().find("time-out off, 180 seconds"), std::string::npos)
        << dialog.Output();
}

}  // namespace
