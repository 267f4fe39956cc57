// lumalangmon.so loaded as the spooler loads it, with the simulated LPT/USB
// printer behind the system's port monitor: the table it exports, and whole
// pages that reach the printer's sheet.
#include <gtest/gtest.h>

#include "block_job_stream.h"
#include "monitor_fixture.h"
#include "platform/module.h"
#include "sim/lpt_printer.h"
#include "sim/scenario.h"

namespace {

using namespace luma::langmon::testing;

// Drives whole print jobs through the function table that lumalangmon.so hands out, and checks
// what comes out of a simulated printer. WPage builds the job stream from 64-byte command blocks
// and generated band data, and SendJob opens the port, starts a document, feeds the stream in
// pieces and ends it. WrongDots then works out each dot from the same DataByte formula and
// compares it with the printed sheet. WPage and WrongDots must cut the page into the same bands,
// or correct output counts as wrong. A printer has to be attached before SendJob opens the port.
constexpr std::uint16_t kWidth = 1892;  // "W" portrait
constexpr std::uint16_t kHeight = 2788;
constexpr std::uint16_t kRows = 184;
constexpr char16_t kLibraryKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\LUMETRA Library";

// The factor 7 makes neighbouring bytes differ, and adding the band's y makes the same offset
// differ between neighbouring bands, so shifted or swapped data shows up as wrong dots. For i =
// 100 and y = 2604 the sum is 3304, which gives 232.
std::uint8_t DataByte(std::size_t i, int y) {
    return static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(y)) & 0xFF);
}

// A "W" page as the rendering plug-in writes it: bands from the bottom up.
Bytes WPage() {
    Bytes s(64, 0);
    Append(s, Block({0x1B, 0x5A, 0x43}));
    // ESC W carries 64 data bytes, so the block appended after it is its payload and not a command
    // of its own. The same pairing holds for the 0x21 and 0x22 blocks below.
    Append(s, Block({0x1B, 0x57}));
    // Width and height go in high byte first: 1892 becomes 0x07 0x64 and 2788 becomes 0x0A 0xE4.
    Append(s, Block({0x20,
                     0x2E,
                     0,
                     0x0A,
                     0x10,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     0,
                     kWidth >> 8,
                     kWidth & 0xFF,
                     kHeight >> 8,
                     kHeight & 0xFF,
                     0,
                     0,
                     0,
                     0x51}));
    Append(s, Block({0x1B, 0x57}));
    Bytes p21 = Block({0x21, 0x2E, 0, 0, 0, 0xA2, 0xA8, 0x01});
    p21[26] = 1;
    p21[47] = 1;
    Append(s, p21);
    Append(s, Block({0x1B, 0x57}));
    Append(s, Block({0x22, 0x2E, 0, 0xA0, 0, 0, 0, 0, 1}));
    Append(s, Block({0x1B, 0x47}));
    for (int t = 0; t < 3; ++t)
        for (int i = 0; i < 256; ++i) s.push_back(static_cast<std::uint8_t>(i));
    // 2788 rows make 15 bands of 184 and a last one of 28. The first band in the stream starts at
    // y = 2604, the last at y = 0.
    for (int top = kHeight; top > 0; top -= kRows) {
        int rows = std::min<int>(kRows, top);
        int y = top - rows;
        Append(s, BandBlock(true, 0, static_cast<std::uint16_t>(y), kWidth,
                            static_cast<std::uint16_t>(rows)));
        std::size_t length = std::size_t{3} * kWidth * static_cast<std::size_t>(rows);
        for (std::size_t i = 0; i < length; ++i) s.push_back(DataByte(i, y));
        // Band data is filled up with zeros to a multiple of 64, so that the next command starts
        // on a block boundary. A full band has 1044384 bytes and gets 32 more.
        s.resize(s.size() + (Padded(length) - length), 0);
    }
    Append(s, Block({0x1B, 0x50}));
    s.resize(s.size() + 512, 0);
    return s;
}

// Every dot of the sheet against the band data it came from.
std::size_t WrongDots(const luma::sim::Sheet& sheet) {
    // A sheet of another size can't be compared dot by dot. SIZE_MAX can't be mistaken for the 0
    // of a perfect page.
    if (sheet.HeadDots() != kWidth || sheet.FeedDots() != kHeight) return SIZE_MAX;
    std::size_t wrong = 0;
    for (int y = 0; y < kHeight; ++y) {
        int bandY = y / kRows * kRows;
        // Bands are cut from the top of the page down in the stream; the
        // lowest band is the short one.
        int fromTop = kHeight - y - 1;
        // Repeats the cut made by WPage for a single row. Row 100 has fromTop 2687, so band 14,
        // bandTop 212 and bandY 28; row 0 falls in band 15, which has 28 rows and bandY 0.
        int band = fromTop / kRows;
        int bandTop = kHeight - band * kRows;
        int rows = std::min<int>(kRows, bandTop);
        bandY = bandTop - rows;
        for (int x = 0; x < kWidth; ++x) {
            std::size_t i =
                (static_cast<std::size_t>(y - bandY) * kWidth + static_cast<std::size_t>(x)) * 3;
            // The three bytes of a dot are stored in the reverse of the order Rgb takes them,
            // hence i + 2 first and i last.
            luma::sim::Rgb want{DataByte(i + 2, bandY), DataByte(i + 1, bandY), DataByte(i, bandY)};
            if (!(sheet.At(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) == want))
                ++wrong;
        }
    }
    return wrong;
}

class Library : public MonitorFixture {
  protected:
    void SetUp() override {
        MonitorFixture::SetUp();
        module_ = LoadLibraryW(u"lumalangmon.so");
        ASSERT_NE(module_, nullptr);
        auto init = reinterpret_cast<InitializePrintMonitorProc>(
            GetProcAddress(module_, "InitializePrintMonitor"));
        ASSERT_NE(init, nullptr);
        // The entry point takes a writable string, so it gets a copy of the constant. The key is
        // not the fixture's kMonitorKey, which keeps the library's registry values apart from
        // those behind table_.
        std::u16string key = kLibraryKey;
        library_ = init(key.data());
        ASSERT_NE(library_, nullptr);
    }
    // Ports go first, because pfnClosePort is code inside the module and can't be called after
    // FreeLibrary. The base class then detaches the printer. If SetUp stopped early, the port list
    // is empty and library_ is not touched.
    void TearDown() override {
        for (HANDLE port : libraryPorts_) library_->Monitor.pfnClosePort(port);
        if (module_) FreeLibrary(module_);
        MonitorFixture::TearDown();
    }

    // Attaches the printer under the port name that MonitorFixture::SetUp gave to its
    // FakeLptDevice. Without a scenario the printer runs with the default one. Each call starts a
    // new output_, so the print count begins at zero.
    std::shared_ptr<luma::sim::LptPrinter> AttachPrinter(const char* scenarioJson = nullptr) {
        luma::sim::LptScenario scenario;
        if (scenarioJson) scenario = luma::sim::ParseScenario(scenarioJson).lpt;
        output_ = std::make_shared<luma::sim::PrintOutput>();
        auto printer = std::make_shared<luma::sim::LptPrinter>(scenario, output_);
        luma::devices::AttachParallelDevice(PortName(), printer);
        return printer;
    }

    // One job through the library's table, as the spooler drives it.
    DWORD SendJob(const Bytes& stream, std::size_t piece = 16 * 1024) {
        MONITOR& m = library_->Monitor;
        std::u16string port = PortName(), printer = kPrinterName;
        HANDLE handle = nullptr;
        EXPECT_TRUE(m.pfnOpenPortEx(port.data(), printer.data(), &handle, LumaLptPortMonitor()));
        // The handle stays open until TearDown, so one test can send one job only; a second open
        // of the same port would be refused as busy.
        libraryPorts_.push_back(handle);
        DWORD jobId = NewSpoolerJob();
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"W"), nullptr, nullptr};
        EXPECT_TRUE(
            m.pfnStartDocPort(handle, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&doc)));
        std::size_t at = 0;
        int idle = 0;
        // Moves on by what was written, not by what was offered, so the rest of a piece is offered
        // again. Fifty empty writes in a row end the loop, and the check after it then fails
        // instead of the test hanging.
        while (at < stream.size() && idle < 50) {
            DWORD written = 0;
            DWORD n = static_cast<DWORD>(std::min(piece, stream.size() - at));
            EXPECT_TRUE(
                m.pfnWritePort(handle, const_cast<LPBYTE>(stream.data() + at), n, &written));
            at += written;
            idle = written ? 0 : idle + 1;
        }
        EXPECT_EQ(at, stream.size());
        EXPECT_TRUE(m.pfnEndDocPort(handle));
        return jobId;
    }

    HMODULE module_ = nullptr;
    LPMONITOREX library_ = nullptr;
    std::vector<HANDLE> libraryPorts_;
    std::shared_ptr<luma::sim::PrintOutput> output_;
};

TEST_F(Library, ExportsTheLanguageMonitorTable) {
    EXPECT_EQ(library_->dwMonitorSize, sizeof(MONITOR));
    const MONITOR& m = library_->Monitor;
    EXPECT_EQ(m.pfnEnumPorts, nullptr);
    // A language monitor is opened through pfnOpenPortEx, which also receives the table of the
    // port monitor below it. That is why the plain open and the entries for managing ports stay
    // null.
    EXPECT_EQ(m.pfnOpenPort, nullptr);
    EXPECT_NE(m.pfnOpenPortEx, nullptr);
    EXPECT_NE(m.pfnStartDocPort, nullptr);
    EXPECT_NE(m.pfnWritePort, nullptr);
    EXPECT_NE(m.pfnReadPort, nullptr);
    EXPECT_NE(m.pfnEndDocPort, nullptr);
    EXPECT_NE(m.pfnClosePort, nullptr);
    EXPECT_EQ(m.pfnAddPort, nullptr);
    EXPECT_EQ(m.pfnAddPortEx, nullptr);
    EXPECT_EQ(m.pfnConfigurePort, nullptr);
    EXPECT_EQ(m.pfnDeletePort, nullptr);
    EXPECT_NE(m.pfnGetPrinterDataFromPort, nullptr);
    EXPECT_EQ(m.pfnSetPortTimeOuts, nullptr);
    EXPECT_EQ(m.pfnXcvOpenPort, nullptr);
    EXPECT_EQ(m.pfnXcvDataPort, nullptr);
    EXPECT_EQ(m.pfnXcvClosePort, nullptr);
    // Only the entry points are visible.
    EXPECT_EQ(GetProcAddress(module_, "_ZN7langmon9WritePortEPvPhjPj"), nullptr);
}

TEST_F(Library, PagePrintsDotForDotOnTheSimulatedPrinter) {
    auto printer = AttachPrinter();
    DWORD jobId = SendJob(WPage());
    // Stops the test here when nothing was printed, since back() on an empty list of sheets is
    // undefined.
    ASSERT_EQ(output_->Prints(), 1u);
    EXPECT_EQ(WrongDots(output_->Sheets().back().sheet), 0u);
    EXPECT_EQ(JobControl(jobId), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Library, PaperEmptyMidJobWithRetryLosesNothing) {
    // The print command's wait meets paper empty; Retry after loading paper.
    auto printer = AttachPrinter(R"({"lpt": {"faults": [
        {"kind": "status", "code": "029202", "atRequest": 4, "untilRetry": true}]}})");
    // Must be queued before the job runs, because the box comes up inside SendJob. Without it the
    // responder would give its default answer, IDCANCEL.
    responder_->Push(IDRETRY);
    DWORD jobId = SendJob(WPage());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, u"Paper empty.");
    ASSERT_EQ(output_->Prints(), 1u);
    EXPECT_EQ(WrongDots(output_->Sheets().back().sheet), 0u);
    EXPECT_EQ(JobControl(jobId), std::vector<DWORD>{JOB_CONTROL_LAST_PAGE_EJECTED});
    auto log = PortLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().status, PORT_STATUS_PAPER_OUT);
}

// No answer is queued, so the box gets the responder's default IDCANCEL. SendJob still expects the
// whole stream to be accepted, so after the cancel the monitor has to report bytes as written
// although none reach the printer. The count at the end leaves out 64 bytes for each status
// request, and 576 for the print block (64) and the zeros after it (512).
TEST_F(Library, PaperEmptyWithCancelSendsNothingMore) {
    auto printer = AttachPrinter(R"({"lpt": {"faults": [
        {"kind": "status", "code": "029202", "atRequest": 4, "forever": true}]}})");
    Bytes stream = WPage();
    Append(stream, WPage());
    std::uint64_t before = 0;
    DWORD jobId = SendJob(stream);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].answer, IDCANCEL);
    auto control = JobControl(jobId);
    ASSERT_FALSE(control.empty());
    EXPECT_EQ(control.front(), JOB_CONTROL_CANCEL);
    EXPECT_EQ(output_->Prints(), 0u);
    // The first page up to its print block, and not a byte of the second.
    EXPECT_EQ(printer->BytesTaken() - printer->StatusRequests() * 64,
              WPage().size() - 576 - before);
}

}  // namespace
