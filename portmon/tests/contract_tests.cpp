// lumaport.so loaded the way the spooler loads it, driven only through its
// export and the table it returns.
#include <gtest/gtest.h>

#include "monitor_fixture.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/monitor.h"

namespace luma::portmon::testing {
namespace {

// Each test talks to the monitor only through the function table, so SetUp must have attached the
// device, loaded the module and called its export before a test body runs. When one of SetUp's
// asserts fails, the body is skipped but TearDown still runs.
class ContractTest : public MonitorTest {
  protected:
    void SetUp() override {
        MonitorTest::SetUp();
        Attach(u"\\\\.\\Scanner0", 1, 0, 4);
        module = LoadLibraryW(u"lumaport.so");
        ASSERT_NE(module, nullptr);
        auto initialize = reinterpret_cast<InitializePrintMonitorProc>(
            GetProcAddress(module, "InitializePrintMonitor"));
        ASSERT_NE(initialize, nullptr);
        // The export takes a writable string, so the constant is copied into a local first.
        std::u16string key = kMonitorKey;
        LPMONITOREX table = initialize(key.data());
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->dwMonitorSize, sizeof(MONITOR));
        monitor = &table->Monitor;
    }
    void TearDown() override {
        // The module is null when loading failed. After this call the monitor pointer refers to a
        // table of an unloaded library and must not be used.
        if (module) FreeLibrary(module);
        MonitorTest::TearDown();
    }
    HMODULE module = nullptr;
    MONITOR* monitor = nullptr;
};

TEST_F(ContractTest, ListsThePrintersPortWithItsOwnStrings) {
    DWORD needed = 0, returned = 0;
    // The first call passes no buffer and must fail, leaving the required byte count in needed.
    // The second call passes a buffer of exactly that size and must succeed.
    EXPECT_FALSE(monitor->pfnEnumPorts(nullptr, 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::uint8_t> buffer(needed);
    ASSERT_TRUE(monitor->pfnEnumPorts(nullptr, 2, buffer.data(), needed, &needed, &returned));
    ASSERT_EQ(returned, 1u);
    const auto* port = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(port->pPortName), u"LUMETRA(1:0:4)");
    EXPECT_EQ(std::u16string(port->pMonitorName), u"VELDRAN LUMET SCSI Print Monitor");
    EXPECT_EQ(std::u16string(port->pDescription), u"SCSI");
}

TEST_F(ContractTest, StartDocPortOfLevel2ReportsTheJobId) {
    spooler::Spooler::Instance().AddPrinter(
        {u"P", u"VELDRAN LUMETRA-DX(SCSI)", u"LUMETRA(1:0:4)", u"", {}});
    std::u16string portName = u"LUMETRA(1:0:4)";
    std::u16string printer = u"P";
    HANDLE port = nullptr;
    ASSERT_TRUE(monitor->pfnOpenPort(portName.data(), &port));
    // JobId starts at 0, so the 42 checked below can only have been written by StartDocPort.
    DOC_INFO_2W info{nullptr, nullptr, nullptr, 0, 0};
    ASSERT_TRUE(
        monitor->pfnStartDocPort(port, printer.data(), 42, 2, reinterpret_cast<LPBYTE>(&info)));
    EXPECT_EQ(info.JobId, 42u);
    EXPECT_TRUE(monitor->pfnEndDocPort(port));
    EXPECT_TRUE(monitor->pfnClosePort(port));
}

TEST_F(ContractTest, StartDocPortFailsForAPrinterTheSpoolerDoesNotKnow) {
    std::u16string portName = u"LUMETRA(1:0:4)";
    std::u16string printer = u"Nobody";
    HANDLE port = nullptr;
    ASSERT_TRUE(monitor->pfnOpenPort(portName.data(), &port));
    // The failed start must set an error code and leave the port handle valid, because the handle
    // is still closed afterwards.
    EXPECT_FALSE(monitor->pfnStartDocPort(port, printer.data(), 1, 1, nullptr));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_TRUE(monitor->pfnClosePort(port));
}

TEST_F(ContractTest, ConfigurePortSucceedsWithAndWithoutCtrl) {
    std::u16string portName = u"LUMETRA(1:0:4)";
    EXPECT_TRUE(monitor->pfnConfigurePort(nullptr, nullptr, portName.data()));
    // Ctrl stays down until this object goes out of scope, so only the second ConfigurePort call
    // sees it.
    keyboard::KeyHeld ctrl(0x11);
    EXPECT_TRUE(monitor->pfnConfigurePort(nullptr, nullptr, portName.data()));
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace luma::portmon::testing
