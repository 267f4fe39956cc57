// The system's LPT/USB port monitor over a usblp device of the fake kernel.
#include <gtest/gtest.h>

#include <string>

#include "platform/lpt_monitor.h"
#include "usblp_fixture.h"

namespace luma::devices {
namespace {

using testing::kId;
using testing::UsblpDeviceTest;

TEST_F(UsblpDeviceTest, ThePortMonitorReadsTheDeviceIdTextThroughIt) {
    // The device has to be attached under this port name before the monitor opens it, so both
    // calls use USB002.
    AttachParallelDevice(u"USB002", device);
    MONITOR* monitor = LumaLptPortMonitor();
    std::u16string port = u"USB002";
    HANDLE handle = nullptr;
    ASSERT_TRUE(monitor->pfnOpenPort(port.data(), &handle));
    char text[1024]{};
    DWORD returned = 0;
    // The output parameter is typed as a wide string, yet the id arrives as narrow bytes; hence
    // the cast, and a size counted in bytes.
    ASSERT_TRUE(monitor->pfnGetPrinterDataFromPort(handle, IOCTL_PAR_QUERY_DEVICE_ID, nullptr,
                                                   nullptr, 0, reinterpret_cast<LPWSTR>(text),
                                                   sizeof text, &returned));
    // The string is built from the returned count, so a wrong length fails too.
    EXPECT_EQ(std::string(text, returned), kId);
    EXPECT_TRUE(monitor->pfnClosePort(handle));
}

}  // namespace
}  // namespace luma::devices
