// Every entry point of the monitor table under allocation failure: no
// exception leaves it; it succeeds, or fails with an out-of-memory error.
#include <gtest/gtest.h>

#include <functional>

#include "allocation_failure.h"
#include "monitor_fixture.h"
#include "platform/error.h"
#include "portmon/monitor_entry.h"
#include "tests/support/scsi_job_stream.h"

namespace luma::portmon::testing {
namespace {

class OutOfMemoryTest : public MonitorTest {
  protected:
    void SetUp() override {
        MonitorTest::SetUp();
        Attach(u"\\\\.\\Scanner0", 1, 0, 4);
        // A registry entry for a port without an attached device, written before the monitor is
        // initialized. The DeletePort test removes it.
        registry::Registry::Instance().SetDword(PortKey(u"LUMETRA(0:0:2)"), u"Port", 0);
        std::u16string key = kMonitorKey;
        table = &InitializeMonitor(key.data())->Monitor;
        jobId = StartSpoolerJob(kPrinter, kPort);
    }
    void TearDown() override {
        // Comes first, so that a failure still armed by an aborted test can't hit the cleanup.
        StopFailingAllocations();
        MonitorTest::TearDown();
    }

    // Runs the call with its first, second, ... allocation failing, until a
    // run in which no allocation was made to fail.
    void EveryAllocationFails(const std::function<BOOL()>& call,
                              const std::function<void()>& after = {}) {
        // For a call with three allocations, runs 0 to 2 each lose one of them and run 3 loses
        // none, which ends the loop. The upper bound stops a call whose allocation count grows
        // with each run.
        for (std::size_t index = 0; index < 10000; ++index) {
            SCOPED_TRACE(index);
            // Cleared so that an error code from the previous run can't pass for one set by this
            // call.
            SetLastError(0);
            BOOL result = FALSE;
            FailAllocation(index);
            try {
                result = call();
            } catch (...) {
                StopFailingAllocations();
                ADD_FAILURE() << "an exception left the entry point";
                return;
            }
            // Must come before the checks, which may allocate themselves. The answer of
            // AllocationFailed is read only later, so it has to survive this call.
            StopFailingAllocations();
            const DWORD error = GetLastError();
            // Success despite a failed allocation is accepted, since an entry point may cope
            // without it. A failure must report lack of memory and no other error.
            if (!result) {
                EXPECT_TRUE(error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY)
                    << error;
            }
            // Runs after the last, undisturbed call too, so the state it restores also holds when
            // the helper returns.
            if (after) after();
            if (!AllocationFailed()) {
                EXPECT_TRUE(result) << "the call without a failed allocation";
                return;
            }
        }
        ADD_FAILURE() << "the call never ran without a failed allocation";
    }

    static constexpr char16_t kPort[] = u"LUMETRA(1:0:4)";
    static constexpr char16_t kPrinter[] = u"Lumetra SCSI";
    MONITOR* table = nullptr;
    DWORD jobId = 0;
};

TEST_F(OutOfMemoryTest, InitializeAndRefreshes) {
    std::u16string key = kMonitorKey;
    EveryAllocationFails([&] { return InitializeMonitor(key.data()) ? TRUE : FALSE; });
    EveryAllocationFails([&] { return table->pfnAddPort(nullptr, nullptr, nullptr); });
    EveryAllocationFails([&] { return table->pfnAddPortEx(nullptr, 1, nullptr, nullptr); });
}

TEST_F(OutOfMemoryTest, EnumPortsAtBothLevels) {
    // Allocated outside the lambda, so that only allocations made by the entry point are counted.
    std::vector<std::uint8_t> buffer(4096);
    DWORD needed = 0, returned = 0;
    for (DWORD level : {1u, 2u})
        EveryAllocationFails([&] {
            return table->pfnEnumPorts(nullptr, level, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), &needed, &returned);
        });
}

TEST_F(OutOfMemoryTest, OpenPortAndClosePort) {
    HANDLE port = nullptr;
    std::u16string name = kPort;
    EveryAllocationFails([&] { return table->pfnOpenPort(name.data(), &port); },
                         [&] {
                             // Each successful open is closed again before the next run. The
                             // handle is then cleared so that a failed open can't lead to closing
                             // the old one twice.
                             if (port) table->pfnClosePort(port);
                             port = nullptr;
                         });
}

TEST_F(OutOfMemoryTest, AJobFromStartToEnd) {
    HANDLE port = nullptr;
    std::u16string name = kPort;
    ASSERT_TRUE(table->pfnOpenPort(name.data(), &port));
    std::u16string printer = kPrinter;
    JobStream s;
    s.Header(HeaderRecord{}).Window(1, 0, 0, 8, 2).EndOfPage();
    std::vector<std::uint8_t> bytes = s.Bytes();
    EveryAllocationFails(
        [&] { return table->pfnStartDocPort(port, printer.data(), jobId, 1, nullptr); },
        [&] { table->pfnEndDocPort(port); });
    // The cleanup above ended the job after every run, including the successful one, so WritePort
    // needs a newly started job.
    ASSERT_TRUE(table->pfnStartDocPort(port, printer.data(), jobId, 1, nullptr));
    DWORD written = 0;
    // All runs write the same bytes to the same job, so a later run meets whatever parser state a
    // failed one left behind.
    EveryAllocationFails([&] {
        return table->pfnWritePort(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    });
    EveryAllocationFails([&] { return table->pfnEndDocPort(port); });
    table->pfnClosePort(port);
}

TEST_F(OutOfMemoryTest, DeletePortOfALeftOver) {
    std::u16string leftOver = u"LUMETRA(0:0:2)";
    // A run that succeeds deletes the entry, so it is written again to give the next run something
    // to delete.
    EveryAllocationFails(
        [&] { return table->pfnDeletePort(nullptr, nullptr, leftOver.data()); },
        [&] { registry::Registry::Instance().SetDword(PortKey(leftOver), u"Port", 0); });
}

}  // namespace
}  // namespace luma::portmon::testing
