// The printer list in the state folder shared by processes: each change is
// made to the list as the file holds it then, so one program storing a
// printer's preferences never undoes what another stored for another.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/spooler_service.h"

namespace {

namespace fs = std::filesystem;
using luma::spooler::PrinterRecord;
using luma::spooler::Spooler;

PrinterRecord Printer(const std::u16string& name) {
    return {name, u"VELDRAN LUMETRA-DX(SCSI)", u"LUMETRA(1:0:4)", u"", {}};
}

class SpoolerFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Spooler::Instance().Reset();
        dir_ = fs::temp_directory_path() /
               ("luma-spooler-file-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        ASSERT_TRUE(Spooler::Instance().SetStateDirectory(dir_));
        ASSERT_TRUE(Spooler::Instance().AddPrinter(Printer(u"scsi")));
        ASSERT_TRUE(Spooler::Instance().AddPrinter(Printer(u"usb")));
    }
    void TearDown() override {
        Spooler::Instance().Reset();
        fs::remove_all(dir_);
    }
    // `work` in a process of its own that opens the same state folder, as a
    // second program would; true when it succeeded.
    pid_t StartOtherProcess(const std::function<bool()>& work) {
        const pid_t child = ::fork();
        if (child == 0) {
            Spooler::Instance().Reset();
            const bool ok = Spooler::Instance().SetStateDirectory(dir_) && work();
            ::_exit(ok ? 0 : 1);
        }
        return child;
    }
    static bool Succeeded(pid_t child) {
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    // The list as a program starting now reads it.
    std::vector<PrinterRecord> Stored() {
        Spooler::Instance().Reset();
        EXPECT_TRUE(Spooler::Instance().SetStateDirectory(dir_));
        return Spooler::Instance().Printers();
    }
    static std::string ReadFile(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path dir_;
};

const PrinterRecord* Named(const std::vector<PrinterRecord>& list, const std::u16string& name) {
    for (const auto& p : list)
        if (p.name == name) return &p;
    return nullptr;
}

// The sheet of one printer was open in one program while another stored the
// other printer's preferences and added a printer: OK in the first keeps both.
TEST_F(SpoolerFileTest, AChangeKeepsWhatAnotherProcessStoredMeanwhile) {
    ASSERT_TRUE(Succeeded(StartOtherProcess([] {
        return Spooler::Instance().SetPrinterDevMode(u"usb", {1, 2, 3}) &&
               Spooler::Instance().AddPrinter(Printer(u"third"));
    })));
    ASSERT_TRUE(Spooler::Instance().SetPrinterDevMode(u"scsi", {9, 9}));
    EXPECT_EQ(Spooler::Instance().FindPrinter(u"usb")->devMode,
              (std::vector<std::uint8_t>{1, 2, 3}))
        << "memory holds the list as stored";
    ASSERT_TRUE(Spooler::Instance().SetDefaultPrinter(u"usb"));

    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(Named(stored, u"scsi")->devMode, (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(Named(stored, u"usb")->devMode, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_NE(Named(stored, u"third"), nullptr);
    EXPECT_EQ(Spooler::Instance().DefaultPrinter(), u"usb");
}

// A printer removed by another program is not brought back by a change here,
// and its settings can no longer be stored.
TEST_F(SpoolerFileTest, APrinterRemovedElsewhereStaysRemoved) {
    ASSERT_TRUE(
        Succeeded(StartOtherProcess([] { return Spooler::Instance().RemovePrinter(u"usb"); })));
    EXPECT_FALSE(Spooler::Instance().SetPrinterDevMode(u"usb", {1}));
    ASSERT_TRUE(Spooler::Instance().SetPrinterDevMode(u"scsi", {2}));
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), 1u);
    EXPECT_EQ(Named(stored, u"usb"), nullptr);
}

// Programs storing at the same moment take turns: nothing is lost.
TEST_F(SpoolerFileTest, ProcessesWritingAtOnceLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kPrinters = 15;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        children.push_back(StartOtherProcess([p] {
            bool ok = true;
            for (int i = 0; ok && i < kPrinters; ++i) {
                std::u16string name = u"P";
                name += static_cast<char16_t>(u'A' + p);
                name += static_cast<char16_t>(u'a' + i);
                ok = Spooler::Instance().AddPrinter(Printer(name)) &&
                     Spooler::Instance().SetPrinterDevMode(
                         name, {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(i)});
            }
            return ok;
        }));
    }
    for (pid_t child : children) EXPECT_TRUE(Succeeded(child));
    const auto stored = Stored();
    EXPECT_EQ(stored.size(), std::size_t{2 + kProcesses * kPrinters});
    for (const auto& printer : stored)
        EXPECT_TRUE(printer.name.front() != u'P' || printer.devMode.size() == 2u)
            << "the settings of each added printer are stored";
}

// A list damaged on disk after it was read is never replaced: every change
// is refused, in memory too, and says why.
TEST_F(SpoolerFileTest, AChangeIsRefusedWhenTheFileOnDiskIsDamaged) {
    const std::string damaged = "{\"printers\": [{\"name\": \"scsi\"";
    std::ofstream(dir_ / "spooler.json") << damaged;
    struct Change {
        const char* what;
        std::function<bool()> make;
    };
    auto& spooler = Spooler::Instance();
    const Change changes[] = {
        {"settings", [&] { return spooler.SetPrinterDevMode(u"scsi", {7}); }},
        {"add", [&] { return spooler.AddPrinter(Printer(u"new")); }},
        {"remove", [&] { return spooler.RemovePrinter(u"usb"); }},
        {"default", [&] { return spooler.SetDefaultPrinter(u"usb"); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        EXPECT_FALSE(change.make());
        EXPECT_NE(spooler.LastError().find("spooler.json is damaged"), std::string::npos)
            << spooler.LastError();
    }
    EXPECT_EQ(ReadFile(dir_ / "spooler.json"), damaged);
    EXPECT_EQ(spooler.Printers().size(), 2u);
    EXPECT_TRUE(spooler.FindPrinter(u"scsi")->devMode.empty());
    EXPECT_FALSE(spooler.DefaultPrinter());
}

}  // namespace
