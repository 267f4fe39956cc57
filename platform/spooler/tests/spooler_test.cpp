/*
 * Drives the spooler through the Win32 printing calls and checks the results both there and on the
 * Spooler singleton behind them. A test usually opens a printer by name, passes the handle to
 * GetPrinterW, SetPrinterW or WritePrinter, then compares the buffer, the job or the stored list
 * with what it sent. Because the singleton is shared by the whole process, the fixture resets it
 * before and after each test. Tests that need persistence attach a temporary folder with
 * SetStateDirectory, and a Reset followed by a second attach stands in for a program restart.
 */
#include "platform/spooler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "file_size_limit.h"
#include "platform/error.h"
#include "platform/services/spooler_service.h"

namespace {

using luma::spooler::Spooler;

class SpoolerTest : public ::testing::Test {
  protected:
    // Leaves one printer, "Photo", in memory with no state folder set, so a test touches the disk
    // only after it calls SetStateDirectory itself.
    void SetUp() override {
        Spooler::Instance().Reset();
        Spooler::Instance().AddPrinter(
            {u"Photo", u"VELDRAN LUMETRA-DX(SCSI)", u"LUMETRA(1:0:4)", u"", {}});
    }
    void TearDown() override { Spooler::Instance().Reset(); }

    // The name is taken by value because OpenPrinterW wants a writable string. A failed open is
    // recorded as a test failure, but the caller still goes on, with whatever the call left in a
    // handle that began as null.
    HANDLE Open(std::u16string name) {
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
        return h;
    }
};

// Builds a settings block whose length equals dmSize plus dmDriverExtra: Record(2148) is 220 +
// 2148 = 2368 bytes. The 0xAB fill covers everything but those two fields, so a truncated private
// part shows up in a byte comparison.
std::vector<std::uint8_t> Record(std::uint16_t extra) {
    std::vector<std::uint8_t> r(220 + extra, 0xAB);
    auto* dm = reinterpret_cast<DEVMODEW*>(r.data());
    dm->dmSize = 220;
    dm->dmDriverExtra = extra;
    return r;
}

TEST_F(SpoolerTest, GetPrinterLevel2TellsTheSizeThenFillsEveryString) {
    HANDLE h = Open(u"photo");  // names match without regard to case
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The size must exceed the fixed structure because the strings it points to are placed behind
    // it in the same buffer.
    ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pPrinterName), u"Photo");
    EXPECT_EQ(std::u16string(info->pDriverName), u"VELDRAN LUMETRA-DX(SCSI)");
    EXPECT_EQ(std::u16string(info->pPortName), u"LUMETRA(1:0:4)");
    EXPECT_EQ(info->pDevMode, nullptr);
    // Each pointer must land past the structure and inside the caller's buffer, so the strings
    // live as long as that buffer does. A null pDatatype would fail here too.
    for (LPWSTR s : {info->pPrinterName, info->pDriverName, info->pPortName, info->pDatatype}) {
        auto* p = reinterpret_cast<BYTE*>(s);
        EXPECT_TRUE(p >= buffer.data() + sizeof(PRINTER_INFO_2W) && p < buffer.data() + needed);
    }
    // The buffer is large enough this time, so the refusal can only come from the level.
    EXPECT_FALSE(GetPrinterW(h, 7, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_TRUE(ClosePrinter(h));
    // The first close ends the handle's life; a second one must be refused rather than accepted
    // silently.
    EXPECT_FALSE(ClosePrinter(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE none = nullptr;
    std::u16string unknown = u"Nobody";
    EXPECT_FALSE(OpenPrinterW(unknown.data(), &none, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SpoolerTest, StoredSettingsAndPrintersSurviveARestartFromTheStateFolder) {
    auto dir =
        std::filesystem::temp_directory_path() / ("luma-spooler-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Attaching the folder replaces the list in memory, so the "Photo" added by SetUp is gone and
    // has to be added again.
    Spooler::Instance().SetStateDirectory(dir);  // empty folder: no printers yet
    EXPECT_TRUE(Spooler::Instance().Printers().empty());
    ASSERT_TRUE(Spooler::Instance().AddPrinter(
        {u"Photo", u"VELDRAN LUMETRA-DX(LPT/USB)", u"USB001", u"", {}}));
    // Set as "PHOTO" but read back below as "Photo": the default takes the spelling of the printer
    // in the list.
    ASSERT_TRUE(Spooler::Instance().SetDefaultPrinter(u"PHOTO"));

    HANDLE h = Open(u"Photo");
    auto record = Record(2148);
    PRINTER_INFO_2W info{};
    info.pDevMode = reinterpret_cast<DEVMODEW*>(record.data());
    ASSERT_TRUE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
    ClosePrinter(h);

    // Memory is cleared first, so the values checked below can only have come from the file.
    Spooler::Instance().Reset();
    Spooler::Instance().SetStateDirectory(dir);
    auto printer = Spooler::Instance().FindPrinter(u"Photo");
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->devMode, record);
    EXPECT_EQ(printer->portName, u"USB001");
    EXPECT_EQ(Spooler::Instance().DefaultPrinter(), u"Photo");
    std::filesystem::remove_all(dir);
}

// A printer list that cannot be read is never replaced: the spooler keeps
// to memory, says why, and the file stays as it was.
TEST_F(SpoolerTest, APrinterListThatCannotBeReadIsReportedAndNeverReplaced) {
    auto dir =
        std::filesystem::temp_directory_path() / ("luma-spooler-bad-" + std::to_string(::getpid()));
    const std::string damaged[] = {
        "{\"printers\": [{\"name\": \"Photo\"",  // truncated
        "garbage\n",                             // not JSON
        "{\"printers\": \"Photo\"}",             // wrong type of the list
        "{\"printers\": [{\"name\": 5, \"driver\": \"x\"}], \"default\": \"\"}",  // wrong type of a
                                                                                  // field
        "{\"printers\": [], \"default\": 7}",
        "",
    };
    for (const std::string& text : damaged) {
        SCOPED_TRACE(text);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "spooler.json") << text;
        Spooler::Instance().Reset();
        // Starts as true so that the false expected below must come from the call itself.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = Spooler::Instance().SetStateDirectory(dir));
        EXPECT_FALSE(loaded);
        EXPECT_NE(Spooler::Instance().LastError().find((dir / "spooler.json").string()),
                  std::string::npos)
            << Spooler::Instance().LastError();
        // The outcome of the add is not checked here; what counts is that it leaves the damaged
        // text on disk byte for byte.
        Spooler::Instance().AddPrinter(
            {u"Other", u"VELDRAN LUMETRA-DX(LPT/USB)", u"USB001", u"", {}});
        std::ifstream in(dir / "spooler.json");
        std::stringstream now;
        now << in.rdbuf();
        EXPECT_EQ(now.str(), text);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(SpoolerTest, AFailedSaveIsReportedAndLeavesTheOldListAndNoTemporaryFile) {
    auto dir = std::filesystem::temp_directory_path() /
               ("luma-spooler-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(Spooler::Instance().SetStateDirectory(dir));
    ASSERT_TRUE(Spooler::Instance().AddPrinter(
        {u"Photo", u"VELDRAN LUMETRA-DX(LPT/USB)", u"USB001", u"", {}}));
    EXPECT_TRUE(Spooler::Instance().LastError().empty());
    std::ifstream before(dir / "spooler.json");
    std::stringstream saved;
    saved << before.rdbuf();
    // The folder refuses new files, as a read-only folder does: by its mode,
    // or for root by mounting it read-only over itself.
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    bool mounted = false;
    // Root passes the write check whatever the folder's mode says, so a folder that is still
    // writable here needs the mount instead.
    if (::access(dir.c_str(), W_OK) == 0) {
        const std::string quoted = "'" + dir.string() + "'";
        mounted = std::system(("mount --bind " + quoted + " " + quoted +
                               " 2>/dev/null && mount -o remount,bind,ro " + quoted + " " + quoted +
                               " 2>/dev/null")
                                  .c_str()) == 0;
        // The first mount may have worked and only the read-only remount failed; this undoes that
        // half.
        if (!mounted) std::system(("umount " + quoted + " 2>/dev/null").c_str());
    }
    const bool refused = ::access(dir.c_str(), W_OK) != 0;
    Spooler::Instance().AddPrinter({u"Second", u"VELDRAN LUMETRA-DX(LPT/USB)", u"USB001", u"", {}});
    // Copied before the folder is restored, so the check below sees the message left by the
    // refused save.
    const std::string error = Spooler::Instance().LastError();
    // The mount and the mode are undone before the skip, so that neither outlasts the test.
    if (mounted) std::system(("umount '" + dir.string() + "'").c_str());
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    if (!refused) GTEST_SKIP() << "no way to make a folder read-only here";
    EXPECT_NE(error.find("spooler.json"), std::string::npos) << error;
    std::ifstream after(dir / "spooler.json");
    std::stringstream now;
    now << after.rdbuf();
    EXPECT_EQ(now.str(), saved.str());
    std::size_t files = 0;
    // The lock file may stay beside the list, so it is left out of the count; only spooler.json
    // should remain.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files += entry.is_regular_file() && entry.path().filename() != "spooler.json.lock";
    EXPECT_EQ(files, 1u) << "no temporary file is left";
    std::filesystem::remove_all(dir);
}

TEST_F(SpoolerTest, StoredSettingsThatCannotBeSavedAreNotKept) {
    auto dir = std::filesystem::temp_directory_path() /
               ("luma-spooler-full-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Spooler::Instance().SetStateDirectory(dir);
    ASSERT_TRUE(Spooler::Instance().AddPrinter(
        {u"Photo", u"VELDRAN LUMETRA-DX(SCSI)", u"LUMETRA(1:0:4)", u"", {}}));
    auto saved = std::filesystem::last_write_time(dir / "spooler.json");
    HANDLE h = Open(u"Photo");
    auto record = Record(2148);
    PRINTER_INFO_2W info{};
    info.pDevMode = reinterpret_cast<DEVMODEW*>(record.data());
    {
        // The disk takes no file larger than the one saved: the new one cannot be.
        luma::testing::FileSizeLimit full(std::filesystem::file_size(dir / "spooler.json"));
        // The 2368 bytes of settings make the list longer than the file just measured, so the save
        // hits the limit.
        EXPECT_FALSE(SetPrinterW(h, 2, reinterpret_cast<LPBYTE>(&info), 0));
    }
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_TRUE(Spooler::Instance().FindPrinter(u"Photo")->devMode.empty())
        << "the printer keeps its old settings";
    // An unchanged write time shows that the stored file was not rewritten, not even with the same
    // content.
    EXPECT_EQ(std::filesystem::last_write_time(dir / "spooler.json"), saved);
    ClosePrinter(h);
    Spooler::Instance().Reset();
    std::filesystem::remove_all(dir);
}

TEST_F(SpoolerTest, WritesLandInTheJobAndTheFailureSeamFiresOnce) {
    HANDLE h = Open(u"Photo");
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"page"), nullptr, nullptr};
    DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc));
    ASSERT_NE(job, 0u);
    std::vector<BYTE> data(100);
    for (int i = 0; i < 100; ++i) data[i] = static_cast<BYTE>(i);
    DWORD written = 0;
    // The offset counts bytes of the whole job, not of one call. The first write fills 0 to 99,
    // the second would cover 100 to 199 and is cut after 50, and the third goes through whole: 100
    // + 50 + 100 = 250.
    Spooler::Instance().FailWriteAt(150, /*shortWrite=*/true);
    ASSERT_TRUE(WritePrinter(h, data.data(), 100, &written));
    EXPECT_EQ(written, 100u);
    ASSERT_TRUE(WritePrinter(h, data.data(), 100, &written));
    EXPECT_EQ(written, 50u);  // short at byte 150
    ASSERT_TRUE(WritePrinter(h, data.data(), 100, &written));
    EXPECT_EQ(written, 100u);  // one-shot
    EXPECT_EQ(Spooler::Instance().FindJob(job)->data.size(), 250u);
    // Byte 149 is the last one accepted from the second write, its index 49, and the data holds
    // each index as its value.
    EXPECT_EQ(Spooler::Instance().FindJob(job)->data[149], 49);

    // The job already holds 250 bytes, yet an offset of 0 still fires on the next write. Without
    // shortWrite the call fails outright and reports nothing written.
    Spooler::Instance().FailWriteAt(0, /*shortWrite=*/false);
    EXPECT_FALSE(WritePrinter(h, data.data(), 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    EXPECT_EQ(written, 0u);

    EXPECT_TRUE(SetJobW(h, job, 0, nullptr, JOB_CONTROL_CANCEL));
    EXPECT_FALSE(WritePrinter(h, data.data(), 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_PRINT_CANCELLED);
    // A cancelled job can still be looked up, and it keeps the commands it was sent.
    EXPECT_EQ(Spooler::Instance().FindJob(job)->controlCommands,
              std::vector<DWORD>{JOB_CONTROL_CANCEL});
    EXPECT_FALSE(SetJobW(h, job + 100, 0, nullptr, JOB_CONTROL_CANCEL));
    // Ending the document still succeeds after the cancel, although writes are refused.
    EXPECT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
}

TEST_F(SpoolerTest, PortStatusReportsAreLoggedInOrderAndHeardByTheListener) {
    std::vector<DWORD> heard;
    Spooler::Instance().SetPortStatusListener([&](const auto& r) { heard.push_back(r.status); });
    std::u16string port = u"USB001";
    PORT_INFO_3W out{PORT_STATUS_PAPER_OUT, nullptr, PORT_STATUS_TYPE_ERROR};
    PORT_INFO_3W clear{0, nullptr, 0};
    ASSERT_TRUE(SetPortW(nullptr, port.data(), 3, reinterpret_cast<LPBYTE>(&out)));
    ASSERT_TRUE(SetPortW(nullptr, port.data(), 3, reinterpret_cast<LPBYTE>(&clear)));
    // Level 1 is refused and must leave no trace: the log below still holds two entries.
    EXPECT_FALSE(SetPortW(nullptr, port.data(), 1, reinterpret_cast<LPBYTE>(&clear)));
    // Reported as "USB001" and looked up as "usb001", so port names match without regard to case.
    auto log = Spooler::Instance().PortStatusLog(u"usb001");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].severity, PORT_STATUS_TYPE_ERROR);
    // The listener also hears the clearing report with status 0, in the order the calls were made.
    EXPECT_EQ(heard, (std::vector<DWORD>{PORT_STATUS_PAPER_OUT, 0}));
}

}  // namespace
