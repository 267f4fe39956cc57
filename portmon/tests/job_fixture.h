// An open port on a printer at (1,0,4) with a started job, and the spooler's
// side of delivering a stream to it.
#pragma once

#include <algorithm>

#include "monitor_fixture.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "portmon/monitor_entry.h"
#include "tests/support/scsi_job_stream.h"

namespace luma::portmon::testing {

// Calls the entry points directly instead of loading the library. SetUp attaches the device before
// the monitor is initialized but opens no port, so a test can still change registry values or the
// device before it calls Open.
class JobTest : public MonitorTest {
  protected:
    static constexpr char16_t kPort[] = u"LUMETRA(1:0:4)";
    static constexpr char16_t kPrinter[] = u"Lumetra SCSI";

    void SetUp() override {
        MonitorTest::SetUp();
        device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
        std::u16string key = kMonitorKey;
        InitializeMonitor(key.data());
    }
    void TearDown() override {
        // The port is closed while its device and the port list still exist, since the base class
        // removes both.
        if (port) ClosePort(port);
        MonitorTest::TearDown();
    }

    // The order matters: StartDocPort is given the id of a job that must already exist on the
    // printer. A failed assert here leaves only this helper, not the calling test.
    void Open() {
        std::u16string name = kPort;
        ASSERT_TRUE(OpenPort(name.data(), &port));
        jobId = StartSpoolerJob(kPrinter, kPort);
        std::u16string printer = kPrinter;
        ASSERT_TRUE(StartDocPort(port, printer.data(), jobId, 1, nullptr));
        device->commands.clear();  // the refreshes' INQUIRY commands
    }

    // Offers the bytes in chunks as the spooler does, offering the rest again
    // when fewer were taken. False when WritePort fails.
    bool Deliver(const std::vector<std::uint8_t>& bytes, std::size_t chunk = 1 << 20,
                 int maxCalls = 100000) {
        // With 10 bytes and a chunk of 4, the offers are 4, 4 and 2. If the second call takes only
        // 1 byte, the next offer starts at byte 5. maxCalls ends the loop when WritePort keeps
        // succeeding without taking anything; that also returns false, but leaves lastError as it
        // was.
        std::size_t at = 0;
        while (at < bytes.size() && maxCalls-- > 0) {
            DWORD offered = static_cast<DWORD>(std::min(chunk, bytes.size() - at));
            DWORD written = 0;
            std::vector<std::uint8_t> piece(bytes.begin() + at, bytes.begin() + at + offered);
            if (!WritePort(port, piece.data(), offered, &written)) {
                lastError = GetLastError();
                at += written;
                return false;
            }
            at += written;
            ++calls;
        }
        return at == bytes.size();
    }

    // Leaves out the two opcodes used for polling, so that expected sequences don't depend on how
    // often the printer was asked for its state.
    std::vector<std::uint8_t> OpcodesWithoutPolls() const {
        std::vector<std::uint8_t> out;
        for (const RecordedCommand& c : device->commands)
            if (c.Opcode() != 0x1A && c.Opcode() != 0x00) out.push_back(c.Opcode());
        return out;
    }
    // The page is recognized by the first data byte, so commands without data are ruled out before
    // it is read.
    std::vector<RecordedCommand> ModeSelects(std::uint8_t page) const {
        std::vector<RecordedCommand> out;
        for (const RecordedCommand& c : device->Of(0x15))
            if (!c.data.empty() && c.data[0] == page) out.push_back(c);
        return out;
    }
    std::shared_ptr<spooler::JobRecord> Job() const {
        return spooler::Spooler::Instance().FindJob(jobId);
    }

    std::shared_ptr<FakeScsiDevice> device;
    HANDLE port = nullptr;
    DWORD jobId = 0;
    DWORD lastError = 0;
    // Counts successful WritePort calls only; a failing one returns before the increment.
    int calls = 0;
};

}  // namespace luma::portmon::testing
