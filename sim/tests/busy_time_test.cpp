// A print keeps the mechanism busy for the scenario's time on the platform
// clock; the tests move the virtual clock by hand.
#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "platform/services/clock_service.h"
#include "sim/bytes.h"
#include "sim/lpt_printer.h"
#include "sim/scsi_printer.h"

namespace luma::sim {
namespace {

// Each test runs once per start tick. TearDown restores the real clock so that later tests don't
// inherit the virtual one.
class BusyTimeTest : public ::testing::TestWithParam<std::uint64_t> {
  protected:
    // The start tick puts the wrap of the 32-bit tick inside the busy time.
    void SetUp() override { clock::Clock::Instance().UseVirtualClock(GetParam()); }
    void TearDown() override { clock::Clock::Instance().UseRealClock(); }
    clock::ParticipantScope participant_;
};

TEST_P(BusyTimeTest, ScsiPrinterIsBusyUntilThePrintTimeHasPassed) {
    ScsiScenario scenario;
    scenario.busyMsAfterPrint = 5000;
    ScsiPrinter printer(scenario);
    testing::JobSettings s;
    s.headDots = 8;
    s.feedDots = 4;
    // A single band of 4 lines covers the whole page.
    testing::PrintScsiPage(printer, testing::PatternPage(8, 4), s, {4});
    ASSERT_EQ(printer.Prints(), 1u);
    // Byte 47 of the page holds the busy flag in bit 0x08.
    EXPECT_EQ(testing::ModeSense20(printer).data[47] & 0x08, 0x08);
    // One millisecond short of the print time, the printer must still be busy.
    clock::Clock::Instance().Advance(4999);
    EXPECT_EQ(testing::ModeSense20(printer).data[47] & 0x08, 0x08);
    // A new print is refused by SCSI status, where MODE SENSE succeeds and reports busy in its
    // data.
    EXPECT_EQ(testing::Command(printer, {0x10, 0, 0, 0, 0, 0}, devices::ScsiDataDirection::None)
                  .outcome.scsiStatus,
              devices::kScsiStatusBusy);
    // At exactly 5000 ms the printer is free again.
    clock::Clock::Instance().Advance(1);
    EXPECT_EQ(testing::ModeSense20(printer).data[47] & 0x08, 0);
}

TEST_P(BusyTimeTest, LptPrinterRepliesBusyUntilThePrintTimeHasPassed) {
    LptScenario scenario;
    scenario.busyMsAfterPrint = 3000;
    LptPrinter printer(scenario);
    testing::JobSettings s;
    s.headDots = 8;
    s.feedDots = 4;
    testing::Deliver(printer, testing::BlockPageStream(testing::PatternPage(8, 4), s, {4}), 64);
    ASSERT_EQ(printer.Prints(), 1u);
    // Every call sends a fresh request, then trims the buffer to the bytes Read returned, so a
    // short reply shows up as a shorter string.
    auto ask = [&printer] {
        printer.Write(testing::StatusRequestBlock());
        std::vector<std::uint8_t> reply(8);
        reply.resize(printer.Read(reply));
        return ToHex(reply);
    };
    // Only the last two bytes tell the states apart: 5034 while busy, 0000 when ready.
    EXPECT_EQ(ask(), "e472000003005034");
    clock::Clock::Instance().Advance(2999);
    EXPECT_EQ(ask(), "e472000003005034");
    clock::Clock::Instance().Advance(1);
    EXPECT_EQ(ask(), "e472000003000000");
}

// The second start wraps after 1001 ms, well before either the 3000 or the 5000 ms are over.
INSTANTIATE_TEST_SUITE_P(StartTicks, BusyTimeTest, ::testing::Values(1000u, 0xFFFFFFFFull - 1000));

}  // namespace
}  // namespace luma::sim
