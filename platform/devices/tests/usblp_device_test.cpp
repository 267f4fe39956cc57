/*
 * Runs UsblpDevice against a fake kernel node that stands in for /dev/usb/lp0, so no printer is
 * needed. The fixture installs an ioctl handler for the device-ID request and keeps the printer's
 * end of the line, through which a test reads what the device wrote or supplies a reply. The
 * handler captures the fixture, so a test can change its answer after the device is open. The last
 * test goes through the port monitor instead of calling the device directly.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstring>
#include <string>

#include "fake_kernel.h"
#include "platform/linux_devices.h"
#include "platform/lpt_monitor.h"

namespace luma::devices {
namespace {

using testing::FakeKernel;

constexpr char kId[] = "MFG:VELDRAN;MDL:LUMETRA;CMD:VLD;";

// usblp's device-ID request as the driver numbers it.
bool IsDeviceIdRequest(unsigned long request) {
    // The size field is left out of the match, so a request with another buffer size still gets an
    // answer and shows up in requestedSize.
    return _IOC_TYPE(request) == 'P' && _IOC_NR(request) == 1 && _IOC_DIR(request) == _IOC_READ;
}

class UsblpDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kernel = std::make_shared<FakeKernel>();
        kernel->AddNode(
            "/dev/usb/lp0",
            [this](unsigned long request, void* argument) {
                // Failing with ENOTTY is how a driver reports an ioctl it does not know; answerId
                // lets a test force that path.
                if (!IsDeviceIdRequest(request) || !answerId) {
                    errno = ENOTTY;
                    return -1;
                }
                requestedSize = _IOC_SIZE(request);
                auto* out = static_cast<std::uint8_t*>(argument);
                // The length counts its own two bytes and goes high byte first: 32 characters of
                // text give 34, stored as 0x00 0x22. No terminating null is copied.
                const std::size_t length = std::strlen(kId) + 2;
                out[0] = static_cast<std::uint8_t>(length >> 8);
                out[1] = static_cast<std::uint8_t>(length);
                std::memcpy(out + 2, kId, length - 2);
                return 0;
            },
            true);
        device = UsblpDevice::Open("/dev/usb/lp0", kernel);
        ASSERT_NE(device, nullptr);
        // With no wait, the reads that expect nothing need not sit out a timeout.
        device->SetWaitMs(0);
        printer = kernel->PrinterEnd("/dev/usb/lp0");
    }
    // Runs after a failed assertion too, so an attached port does not leak into the next test.
    void TearDown() override { DetachAllParallelDevices(); }

    std::shared_ptr<FakeKernel> kernel;
    std::shared_ptr<UsblpDevice> device;
    int printer = -1;
    bool answerId = true;
    std::size_t requestedSize = 0;
};

TEST_F(UsblpDeviceTest, DeviceIdComesWithItsLengthBytes) {
    auto id = device->DeviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(requestedSize, 1024u);
    ASSERT_EQ(id->size(), std::strlen(kId) + 2);
    EXPECT_EQ((*id)[0], 0);
    EXPECT_EQ((*id)[1], std::strlen(kId) + 2);
    EXPECT_EQ(std::string(id->begin() + 2, id->end()), kId);
    answerId = false;
    EXPECT_FALSE(device->DeviceId().has_value());
}

TEST_F(UsblpDeviceTest, WritesReachThePrinterAndItsRepliesAreRead) {
    const std::uint8_t block[64] = {0x1b, 0x72};
    EXPECT_EQ(device->Write(block), 64u);
    std::uint8_t got[64]{};
    ASSERT_EQ(::read(printer, got, sizeof got), 64);
    EXPECT_EQ(std::memcmp(got, block, 64), 0);

    std::uint8_t reply[8]{};
    EXPECT_EQ(device->Read(reply), 0u);  // nothing said yet
    const std::uint8_t status[8] = {0xE4, 0x72, 0x02, 0x00, 0x03, 0x00, 0x00, 0x00};
    ASSERT_EQ(::write(printer, status, sizeof status), 8);
    EXPECT_EQ(device->Read(reply), 8u);
    EXPECT_EQ(std::memcmp(reply, status, 8), 0);
}

TEST_F(UsblpDeviceTest, AnUnpluggedPrinterIsGone) {
    ASSERT_TRUE(device->Present());
    ::close(kernel->PrinterEnd("/dev/usb/lp0"));
    std::uint8_t reply[8]{};
    // A silent printer also reads as 0 bytes, so Present is what tells the two cases apart.
    EXPECT_EQ(device->Read(reply), 0u);
    EXPECT_FALSE(device->Present());
    const std::uint8_t block[4] = {1, 2, 3, 4};
    EXPECT_EQ(device->Write(block), 0u);
}

TEST_F(UsblpDeviceTest, UsbHasNoIeee1284Negotiation) {
    EXPECT_FALSE(device->Negotiate({kIeee1284EcpMask, kIeee1284EcpMask}).has_value());
}

TEST_F(UsblpDeviceTest, ThePortMonitorReadsTheDeviceIdTextThroughIt) {
    AttachParallelDevice(u"USB002", device);
    MONITOR* monitor = LumaLptPortMonitor();
    std::u16string port = u"USB002";
    HANDLE handle = nullptr;
    ASSERT_TRUE(monitor->pfnOpenPort(port.data(), &handle));
    char text[1024]{};
    DWORD returned = 0;
    ASSERT_TRUE(monitor->pfnGetPrinterDataFromPort(handle, IOCTL_PAR_QUERY_DEVICE_ID, nullptr,
                                                   nullptr, 0, reinterpret_cast<LPWSTR>(text),
                                                   sizeof text, &returned));
    // The monitor's text lacks the two length bytes, so returned must be 32, not 34, and must not
    // count a terminating null.
    EXPECT_EQ(std::string(text, returned), kId);
    EXPECT_TRUE(monitor->pfnClosePort(handle));
}

}  // namespace
}  // namespace luma::devices
