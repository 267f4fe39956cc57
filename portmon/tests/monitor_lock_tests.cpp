#include <gtest/gtest.h>

#include <atomic>

#include "job_fixture.h"
#include "platform/clock.h"
#include "platform/sync.h"
#include "platform/thread.h"

namespace luma::portmon::testing {
namespace {

class MonitorLockTest : public JobTest {};

struct Listing {
    std::atomic<std::uint64_t> doneAt{0};
};

DWORD ListPorts(LPVOID parameter) {
    auto* listing = static_cast<Listing*>(parameter);
    DWORD needed = 0, returned = 0;
    EnumPorts(nullptr, 1, nullptr, 0, &needed, &returned);
    listing->doneAt = GetTickCount64();
    return 0;
}

// A job that waits for a busy printer holds the one lock, so another
// spooler thread's EnumPorts waits for the job's WritePort to return.
TEST_F(MonitorLockTest, WaitingJobHoldsUpEveryOtherEntry) {
    device->busyModeSenses = 2 * 10;  // ten polls, about twenty seconds
    Open();
    const std::uint64_t start = GetTickCount64();
    Listing listing;
    std::uint64_t writeDone = 0;
    HANDLE thread = nullptr;
    {
        JobStream s;
        s.Raw({0x00});
        std::vector<std::uint8_t> bytes = s.Bytes();
        // The other thread starts while the job is inside WritePort: the
        // first poll's settled read sleeps with the lock held.
        device->onCommand = [&](const RecordedCommand& c,
                                std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
            if (c.Opcode() == 0x1A && !thread)
                thread = CreateThread(nullptr, 0, ListPorts, &listing, 0, nullptr);
            return std::nullopt;
        };
        DWORD written = 0;
        ASSERT_TRUE(WritePort(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
        writeDone = GetTickCount64();
    }
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_GE(writeDone - start, 18000u);
    EXPECT_GE(listing.doneAt.load(), writeDone);
}

}  // namespace
}  // namespace luma::portmon::testing
