// The host writes job data from one thread and polls status from another;
// the printer must keep both sides consistent.
#include <gtest/gtest.h>

#include <thread>

#include "job_fixtures.h"
#include "sim/lpt_printer.h"

namespace luma::sim {
namespace {

// The stream carries no status request, so all 200 reads must come back empty however they fall
// between the writes. Pieces of 97 bytes do not line up with the 64-byte blocks, so a read can
// come while a block is half received.
TEST(LptConcurrencyTest, StatusPollingBesideAJobLosesNeitherRepliesNorDots) {
    testing::JobSettings s;
    s.headDots = 64;
    s.feedDots = 48;
    const auto page = testing::PatternPage(64, 48, 9);
    const auto stream = testing::BlockPageStream(page, s, testing::BandHeights(48, 5));
    LptPrinter printer;
    constexpr int kPolls = 200;
    std::size_t replyBytes = 0;
    std::thread poller([&] {
        std::uint8_t reply[8];
        for (int i = 0; i < kPolls; ++i) replyBytes += printer.Read(reply);
    });
    testing::Deliver(printer, stream, 97);
    // The poller adds to replyBytes without a lock, so the count may be read only after the join.
    poller.join();
    EXPECT_EQ(replyBytes, 0u) << "no request, no reply";
    ASSERT_EQ(printer.Prints(), 1u);
    EXPECT_TRUE(printer.Output().Sheets().back().sheet == testing::ExpectedSheet(page, s));
}

TEST(LptConcurrencyTest, RequestsAndReadsFromTwoThreadsBalance) {
    LptPrinter printer;
    constexpr int kRequests = 300;
    std::thread writer([&] {
        const auto request = testing::StatusRequestBlock();
        for (int i = 0; i < kRequests; ++i) printer.Write(request);
    });
    // The loop ends once 300 × 8 = 2400 bytes have come, which takes an answer to the writer's
    // last request.
    std::size_t read = 0;
    std::uint8_t reply[8];
    while (read < kRequests * 8u) read += printer.Read(reply);
    writer.join();
    EXPECT_EQ(printer.StatusRequests(), static_cast<std::uint64_t>(kRequests));
    EXPECT_EQ(printer.PendingReplyBytes(), 0u);
}

}  // namespace
}  // namespace luma::sim
