// What every monitor test starts from: an empty registry, spooler and device
// namespace, the virtual clock, scripted message boxes, and the monitor's own
// resources as its module.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_scsi_device.h"
#include "platform/resource.h"
#include "platform/scsi_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/keyboard_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "portmon/port_list.h"
#include "ui/framework/module_handle.h"

LUMA_DECLARE_RESOURCES(lumaport);

namespace luma::portmon::testing {

inline constexpr char16_t kMonitorKey[] =
    u"System\\CurrentControlSet\\Control\\Print\\Monitors\\LUMETRA SCSI";

// The registry, spooler, clock and message boxes are process-wide singletons, so SetUp puts each
// back to a known state before the test adds its own devices and settings.
class MonitorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Ticks count from 1,000,000 ms, so tests measure differences from a start they read
        // themselves.
        clock::Clock::Instance().UseVirtualClock(1'000'000);
        registry::Registry::Instance().Reset();
        spooler::Spooler::Instance().Reset();
        devices::DetachAllScsiDevices();
        keyboard::Keyboard::Instance().ReleaseAll();
        ResetPortList();
        // Tests that push no answer, such as ShortTimeOutFromTheRegistry, rely on this Cancel to
        // end the job.
        responder = std::make_shared<msgbox::ScriptedResponder>(IDCANCEL);
        msgbox::MessageBoxes::Instance().SetResponder(responder);
        msgbox::MessageBoxes::Instance().ClearShown();
        luma::framework::NoteResourceModule(
            LumaOpenResourceBlob(luma_resources_lumaport, u"lumaport.so"));
    }
    void TearDown() override {
        devices::DetachAllScsiDevices();
        ResetPortList();
        // The singleton outlives the fixture, so the test's responder must not stay installed in
        // it.
        msgbox::MessageBoxes::Instance().SetResponder(nullptr);
    }

    std::shared_ptr<FakeScsiDevice> Attach(const std::u16string& name, std::uint8_t port,
                                           std::uint8_t path, std::uint8_t target,
                                           std::string vendor = "VELDR   ",
                                           std::string product = "LUMETRA         ") {
        // The device is shared with the device namespace, so a test can change its answers through
        // the returned pointer after the port has been opened.
        auto device = std::make_shared<FakeScsiDevice>(devices::ScsiAddress{port, path, target, 0},
                                                       vendor, product);
        devices::AttachScsiDevice(name, device);
        return device;
    }

    std::vector<msgbox::MessageBoxRecord> Shown() const {
        return msgbox::MessageBoxes::Instance().Shown();
    }
    static std::u16string PortKey(const std::u16string& port) {
        return std::u16string(kMonitorKey) + u"\\" + port;
    }

    // A printer in the spooler and a started job on it.
    DWORD StartSpoolerJob(const std::u16string& printer, const std::u16string& port) {
        spooler::Spooler::Instance().AddPrinter(
            {printer, u"VELDRAN LUMETRA-DX SCSI", port, u"", {}});
        // OpenPrinterW takes a writable name, hence the copy below.
        HANDLE handle = nullptr;
        std::u16string name = printer;
        OpenPrinterW(name.data(), &handle, nullptr);
        DOC_INFO_1W doc{nullptr, nullptr, nullptr};
        // The result is the job id, or 0 when the job could not be started.
        const DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
        // Only the handle is closed; EndDocPrinter is not called, and the caller goes on with the
        // id alone.
        ClosePrinter(handle);
        return job;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it spans the whole
    // test.
    clock::ParticipantScope participant;
    std::shared_ptr<msgbox::ScriptedResponder> responder;
};

}  // namespace luma::portmon::testing
