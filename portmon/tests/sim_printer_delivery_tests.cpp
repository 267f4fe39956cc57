// Jobs delivered through the monitor's exported table to the simulated SCSI
// printer: what lands on the sheet must be every byte of the planes, also
// when the printer runs out of paper in the middle of the job.
#include <gtest/gtest.h>

#include "monitor_fixture.h"
#include "platform/error.h"
#include "portmon/monitor_entry.h"
#include "sim/scsi_printer.h"
#include "tests/support/scsi_job_stream.h"

namespace luma::portmon::testing {
namespace {

// Sheet size in dots. At one byte a dot, 20 lines take 31840 bytes and 21 would take 33432, more
// than a 32768-byte block holds.
constexpr std::int16_t kHead = 1592;
constexpr std::int16_t kFeed = 1112;

// Counts the image commands that reach the printer.
class CountingPrinter : public devices::ScsiDeviceBackend {
  public:
    explicit CountingPrinter(std::shared_ptr<sim::ScsiPrinter> printer)
        : printer_(std::move(printer)) {}
    bool Present() const override { return printer_->Present(); }
    devices::ScsiAddress Address() const override { return printer_->Address(); }
    devices::ScsiAdapterCapabilities Capabilities() const override {
        return printer_->Capabilities();
    }
    devices::ScsiOutcome Execute(std::span<const std::uint8_t> cdb,
                                 devices::ScsiDataDirection direction,
                                 std::span<std::uint8_t> data) override {
        // Counts before passing the command on, so an image the printer then rejects is counted
        // too.
        if (!cdb.empty() && cdb[0] == 0xC0) ++images;
        return printer_->Execute(cdb, direction, data);
    }
    int images = 0;

  private:
    std::shared_ptr<sim::ScsiPrinter> printer_;
};

// Builds one page in bands of 200 lines, three planes to a band. 1112 lines give five full bands
// and a last one of 112, so 18 windows. The seed changes the pixel pattern from page to page.
JobStream Page(int seed) {
    HeaderRecord header;
    header.Set(38, kHead).Set(40, kFeed).Set(34, kFeed).Set(36, kHead);
    JobStream s;
    s.Header(header);
    for (std::int16_t y = 0; y < kFeed; y += 200) {
        // The addition is done in int and cut back to the sheet's height, so the last band ends at
        // 1112 and not at 1200.
        const std::int16_t y1 = static_cast<std::int16_t>(std::min<int>(y + 200, kFeed));
        for (std::int16_t plane = 1; plane <= 3; ++plane) s.Window(plane, 0, y, kHead, y1, seed);
    }
    s.EndOfPage().Print();
    return s;
}

// Connects the real monitor table to the simulated printer through the counting wrapper. Derived
// fixtures change faults or alignmentMask first and then call this SetUp, because both are copied
// into the scenario here and later changes have no effect.
class SimDeliveryTest : public MonitorTest {
  protected:
    void SetUp() override {
        MonitorTest::SetUp();
        sim::ScsiScenario scenario;
        scenario.address = {1, 0, 4, 0};
        scenario.faults = faults;
        scenario.capabilities.alignmentMask = alignmentMask;
        printer =
            std::make_shared<sim::ScsiPrinter>(scenario, std::make_shared<sim::PrintOutput>());
        counting = std::make_shared<CountingPrinter>(printer);
        // Attached before InitializeMonitor, which looks for printers and creates the port
        // LUMETRA(1:0:4) that Send opens. The name follows from the scenario's address.
        devices::AttachScsiDevice(u"\\\\.\\Scanner0", counting);
        std::u16string key = kMonitorKey;
        table = &InitializeMonitor(key.data())->Monitor;
    }

    // Plays the spooler's part: open the port, start the document, write the stream in pieces, end
    // and close. Returns true only if every byte was accepted. End and close also run after a
    // failed write.
    bool Send(const std::vector<std::uint8_t>& stream, std::size_t chunk) {
        std::u16string portName = u"LUMETRA(1:0:4)";
        std::u16string printerName = u"Lumetra SCSI";
        HANDLE port = nullptr;
        EXPECT_TRUE(table->pfnOpenPort(portName.data(), &port));
        jobId = StartSpoolerJob(printerName, portName);
        EXPECT_TRUE(table->pfnStartDocPort(port, printerName.data(), jobId, 1, nullptr));
        std::size_t at = 0;
        bool ok = true;
        // The limit on calls keeps a monitor that goes on accepting 0 bytes from hanging the test;
        // the stream is then unfinished and Send returns false.
        for (int calls = 0; at < stream.size() && calls < 100000; ++calls) {
            DWORD piece = static_cast<DWORD>(std::min(chunk, stream.size() - at));
            DWORD written = 0;
            if (!table->pfnWritePort(port, const_cast<std::uint8_t*>(stream.data() + at), piece,
                                     &written)) {
                // Read at once, because ending the document and closing the port could replace the
                // error code.
                lastError = GetLastError();
                ok = false;
                break;
            }
            // Moves on by what was accepted, not by what was offered, so bytes the monitor turned
            // down are sent again.
            at += written;
        }
        table->pfnEndDocPort(port);
        table->pfnClosePort(port);
        return ok && at == stream.size();
    }

    // Compares each dot with the pattern Page used for the same plane, position and seed. A band
    // that was lost, repeated or shifted leaves wrong dots.
    void ExpectSheet(const sim::Sheet& sheet, int seed) {
        ASSERT_EQ(sheet.HeadDots(), kHead);
        ASSERT_EQ(sheet.FeedDots(), kFeed);
        for (int plane = 1; plane <= 3; ++plane) {
            auto values = sheet.Plane(plane - 1);
            // Mismatches are added up and reported once per plane; a check for each of the 1770304
            // dots would bury the result.
            std::size_t wrong = 0;
            for (int y = 0; y < kFeed; ++y)
                for (int x = 0; x < kHead; ++x)
                    wrong += values[static_cast<std::size_t>(y) * kHead + x] !=
                             JobStream::Pixel(plane + seed, x, y);
            EXPECT_EQ(wrong, 0u) << "plane " << plane;
        }
    }

    std::vector<sim::ScsiFault> faults;
    std::uint32_t alignmentMask = 0;
    std::shared_ptr<sim::ScsiPrinter> printer;
    std::shared_ptr<CountingPrinter> counting;
    MONITOR* table = nullptr;
    DWORD jobId = 0;
    DWORD lastError = 0;
};

TEST_F(SimDeliveryTest, EveryPlaneByteLandsOnTheSheet) {
    // The stream is cut every 16 KiB regardless of its records, so the monitor has to carry
    // unfinished ones over to the next call.
    ASSERT_TRUE(Send(Page(0).Bytes(), 16 * 1024));
    auto sheets = printer->Output().Sheets();
    ASSERT_EQ(sheets.size(), 1u);
    ExpectSheet(sheets[0].sheet, 0);
    EXPECT_TRUE(Shown().empty());
}

// The lookup tables come from the monitor's read-only resources; the job
// stream is handed over as the spooler maps it.
class AlignedAdapterTest : public SimDeliveryTest,
                           public ::testing::WithParamInterface<std::uint32_t> {
  protected:
    void SetUp() override {
        // Set before the base SetUp, which copies the mask into the scenario.
        alignmentMask = GetParam();
        SimDeliveryTest::SetUp();
    }
};

TEST_P(AlignedAdapterTest, AdapterWithAnAlignmentMaskPrintsTheSheet) {
    ASSERT_TRUE(Send(Page(0).Bytes(), 16 * 1024));
    auto sheets = printer->Output().Sheets();
    ASSERT_EQ(sheets.size(), 1u);
    ExpectSheet(sheets[0].sheet, 0);
    EXPECT_TRUE(Shown().empty());
}

// An alignment mask is the alignment less one, so these adapters demand buffers at multiples of 2,
// 4 and 8 bytes.
INSTANTIATE_TEST_SUITE_P(Masks, AlignedAdapterTest, ::testing::Values(1u, 3u, 7u));

class PaperEmptyTest : public SimDeliveryTest {
  protected:
    void SetUp() override {
        sim::ScsiFault paperEmpty;
        paperEmpty.kind = sim::ScsiFaultKind::Sense;
        paperEmpty.senseCode = 0x9202;
        // The paper runs out after the first print, so the first sheet comes out and the fault
        // meets the second page.
        paperEmpty.afterPrints = 1;
        paperEmpty.duration.untilRetry = true;
        // Has to be in the list before the base SetUp builds the printer from it.
        faults.push_back(paperEmpty);
        SimDeliveryTest::SetUp();
    }
    std::vector<std::uint8_t> TwoPages() {
        std::vector<std::uint8_t> stream = Page(0).Bytes();
        const std::vector<std::uint8_t> second = Page(1).Bytes();
        stream.insert(stream.end(), second.begin(), second.end());
        return stream;
    }
};

// The different seeds reveal a second sheet that repeats data of the first, and the full
// comparison reveals any image lost around the interruption.
TEST_F(PaperEmptyTest, RetryAfterPaperEmptyStillPrintsCompleteSheets) {
    responder->Push(IDRETRY);
    ASSERT_TRUE(Send(TwoPages(), 16 * 1024));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text, u"Paper empty.");
    auto sheets = printer->Output().Sheets();
    ASSERT_EQ(sheets.size(), 2u);
    ExpectSheet(sheets[0].sheet, 0);
    ExpectSheet(sheets[1].sheet, 1);
}

TEST_F(PaperEmptyTest, CancelAfterPaperEmptySendsNoFurtherImage) {
    responder->Push(IDCANCEL);
    int imagesOfOnePage = 0;
    EXPECT_FALSE(Send(TwoPages(), 16 * 1024));
    EXPECT_EQ(lastError, ERROR_PRINT_CANCELLED);
    imagesOfOnePage = counting->images;
    EXPECT_EQ(printer->Output().Sheets().size(), 1u);
    // The first page's images only: its windows cut into blocks of the 20
    // lines of 1592 dots that fit in 32768 bytes.
    int blocks = 0;
    // Adding 19 rounds the division up. The five bands of 200 lines give 3 * 10 blocks each, 150
    // together, and the last band of 112 lines gives 3 * 6 = 18, so 168 images.
    for (int y = 0; y < kFeed; y += 200) blocks += 3 * ((std::min(200, kFeed - y) + 19) / 20);
    EXPECT_EQ(imagesOfOnePage, blocks);
    // The job is looked up in the spooler by the id Send stored, to see that the cancellation
    // reached it and did not stop at the failed write.
    auto job = spooler::Spooler::Instance().FindJob(jobId);
    ASSERT_TRUE(job);
    EXPECT_TRUE(job->cancelled);
}

}  // namespace
}  // namespace luma::portmon::testing
