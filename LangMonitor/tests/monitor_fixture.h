// A spooler, a registry, a message-box script and a scripted printer around
// the language monitor, all on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "LangMonitor/lang_port.h"
#include "LangMonitor/monitor_state.h"
#include "LangMonitor/port_operations.h"
#include "fake_lpt_device.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/lpt_monitor.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"

// Sets up the surroundings a language monitor test needs and wraps the monitor's function table in
// short helpers. SetUp resets the shared clock, registry, spooler and message boxes, initialises
// the monitor and attaches a scripted device under PortName(). A test then usually opens a port,
// makes a spooler job, starts the document and writes, and afterwards reads the outcome from the
// device, the job record, the port log or the boxes shown. PortName() and StartTick() are virtual,
// so a derived fixture can move the whole arrangement to another port or start time.
LUMA_DECLARE_RESOURCES(lumalangmon);

namespace luma::langmon::testing {

inline constexpr char16_t kMonitorKey[] =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\LUMETRA Language Monitor";
inline constexpr char16_t kPrinterName[] = u"VELDRAN LUMETRA-DX";

struct WriteResult {
    BOOL ok;
    DWORD written;
    DWORD error;
};

class MonitorFixture : public ::testing::Test {
  protected:
    static constexpr std::uint64_t kStartTick = 5000;

    // The order matters: the registry is emptied before the monitor is initialised, because that
    // step reads its settings and writes back defaults. The resources are attached before the
    // table is asked for.
    void SetUp() override {
        luma::clock::Clock::Instance().UseVirtualClock(StartTick());
        participant_ = std::make_unique<luma::clock::ParticipantScope>();
        luma::registry::Registry::Instance().Reset();
        luma::spooler::Spooler::Instance().Reset();
        // IDCANCEL is the answer to any box for which the test has pushed nothing.
        responder_ = std::make_shared<luma::msgbox::ScriptedResponder>(IDCANCEL);
        luma::msgbox::MessageBoxes::Instance().SetResponder(responder_);
        luma::msgbox::MessageBoxes::Instance().ClearShown();
        luma::langmon::AttachProcess(
            LumaOpenResourceBlob(luma_resources_lumalangmon, u"lumalangmon.so"));
        table_ = luma::langmon::InitializeLanguageMonitor(const_cast<LPWSTR>(kMonitorKey));
        ASSERT_NE(table_, nullptr);
        device_ = std::make_shared<FakeLptDevice>();
        // Ties kPrinterName to the port, so that starting a document and creating a spooler job
        // can both find the printer by name.
        luma::spooler::Spooler::Instance().AddPrinter(
            {kPrinterName, u"VELDRAN LUMETRA-DX USB", PortName(), u"", {}});
        luma::devices::AttachParallelDevice(PortName(), device_);
    }

    // Closes what the test left open while the device is still attached, and gives up the clock
    // participation last.
    void TearDown() override {
        for (HANDLE port : open_) table_->Monitor.pfnClosePort(port);
        open_.clear();
        luma::devices::DetachAllParallelDevices();
        luma::msgbox::MessageBoxes::Instance().SetResponder(nullptr);
        participant_.reset();
    }

    virtual std::u16string PortName() const { return u"USB001"; }
    virtual std::uint64_t StartTick() const { return kStartTick; }

    // An empty name means the fixture's own port. On failure it returns null, and the test can
    // read the reason from GetLastError(). Only successful opens are remembered for TearDown.
    HANDLE Open(std::u16string name = {}) {
        if (name.empty()) name = PortName();
        HANDLE port = nullptr;
        BOOL ok = table_->Monitor.pfnOpenPortEx(name.data(), const_cast<LPWSTR>(kPrinterName),
                                                &port, LumaLptPortMonitor());
        if (ok) open_.push_back(port);
        return ok ? port : nullptr;
    }

    void Close(HANDLE port) {
        // Forgotten before it is closed, so that TearDown doesn't close the handle a second time.
        std::erase(open_, port);
        EXPECT_TRUE(table_->Monitor.pfnClosePort(port));
    }

    // The cast checks nothing, so pass only the handle of a port that is still open.
    static luma::langmon::LangPort* Port(HANDLE handle) {
        return static_cast<luma::langmon::LangPort*>(handle);
    }

    // A job as the spooler knows it, so that job control reaches a record.
    DWORD NewSpoolerJob() {
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer, nullptr));
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"photo"), nullptr, nullptr};
        DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
        ClosePrinter(printer);
        return id;
    }

    // Returns once the status thread (if one started) has reached its waiting
    // point, so that timings seen by the test do not depend on the scheduler.
    BOOL StartDoc(HANDLE port, DWORD jobId, DWORD level = 1) {
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"photo"), nullptr, nullptr};
        BOOL ok = table_->Monitor.pfnStartDocPort(port, const_cast<LPWSTR>(kPrinterName), jobId,
                                                  level, reinterpret_cast<LPBYTE>(&doc));
        luma::clock::Clock::Instance().WaitUntilOthersIdle();
        return ok;
    }

    // Cuts count to what is left: from 65536 in a stream of 100000 bytes, at most 34464 are
    // offered. The offset must not exceed the size, or the unsigned subtraction wraps round.
    WriteResult Write(HANDLE port, const Bytes& bytes, std::size_t from = 0,
                      std::size_t count = SIZE_MAX) {
        count = std::min(count, bytes.size() - from);
        DWORD written = 0;
        // Clears the last error so that the one returned belongs to this call and not to an
        // earlier one.
        SetLastError(0);
        BOOL ok = table_->Monitor.pfnWritePort(port, const_cast<LPBYTE>(bytes.data() + from),
                                               static_cast<DWORD>(count), &written);
        return {ok, written, GetLastError()};
    }

    // Offers the stream as the spooler does: in chunks, the rest of a chunk
    // again until it is taken. False when a write failed or made no progress
    // 100 times in a row.
    bool Spool(HANDLE port, const Bytes& bytes, std::size_t chunk = 65536) {
        std::size_t at = 0;
        int idle = 0;
        while (at < bytes.size()) {
            WriteResult r = Write(port, bytes, at, chunk);
            if (!r.ok) return false;
            // Moves on by the bytes taken, so whatever was left of a chunk is offered again. A
            // write that succeeds with 0 bytes is tried again, while a failed one ends the loop at
            // once.
            at += r.written;
            idle = r.written ? 0 : idle + 1;
            if (idle > 100) return false;
        }
        return true;
    }

    // An unknown job gives an empty list, the same as a job that received no commands.
    std::vector<DWORD> JobControl(DWORD id) const {
        auto job = luma::spooler::Spooler::Instance().FindJob(id);
        return job ? job->controlCommands : std::vector<DWORD>{};
    }

    // Covers the fixture's own port only, not others a test opens by name.
    std::vector<luma::spooler::PortStatusReport> PortLog() const {
        return luma::spooler::Spooler::Instance().PortStatusLog(PortName());
    }

    std::vector<luma::msgbox::MessageBoxRecord> Boxes() const {
        return luma::msgbox::MessageBoxes::Instance().Shown();
    }

    static std::uint64_t Now() { return luma::clock::Clock::Instance().Now(); }

    LPMONITOREX table_ = nullptr;
    std::shared_ptr<FakeLptDevice> device_;
    std::shared_ptr<luma::msgbox::ScriptedResponder> responder_;
    std::vector<HANDLE> open_;
    std::unique_ptr<luma::clock::ParticipantScope> participant_;
};

// Changing the name is enough to run tests on a port that is not USB: the printer entry, the
// attached device and the default of Open() all follow PortName().
class LptMonitorFixture : public MonitorFixture {
  protected:
    std::u16string PortName() const override { return u"LPT1:"; }
};

}  // namespace luma::langmon::testing
