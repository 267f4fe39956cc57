/*
 * Drives the usblp backend against a fake kernel whose node is one end of a socket pair, while the
 * test plays the printer on the other. The fixture opens a fresh device for each test and sets its
 * poll wait to 0, so nothing blocks. Replies must therefore be written before the device reads
 * them.
 */
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstring>
#include <string>

#include "usblp_fixture.h"

namespace luma::devices {
namespace {

using testing::kId;
using testing::UsblpDeviceTest;

TEST_F(UsblpDeviceTest, DeviceIdComesWithItsLengthBytes) {
    auto id = device->DeviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(requestedSize, 1024u);
    ASSERT_EQ(id->size(), std::strlen(kId) + 2);
    // The 32 characters of kId plus the two length bytes make 34, so the high byte is 0.
    EXPECT_EQ((*id)[0], 0);
    EXPECT_EQ((*id)[1], std::strlen(kId) + 2);
    EXPECT_EQ(std::string(id->begin() + 2, id->end()), kId);
    answerId = false;
    // The node now refuses with ENOTTY, which yields no ID but does not mark the device gone.
    EXPECT_FALSE(device->DeviceId().has_value());
}

TEST_F(UsblpDeviceTest, WritesReachThePrinterAndItsRepliesAreRead) {
    const std::uint8_t block[64] = {0x1b, 0x72};
    EXPECT_EQ(device->Write(block), 64u);
    std::uint8_t got[64]{};
    ASSERT_EQ(::read(printer, got, sizeof got), 64);
    EXPECT_EQ(std::memcmp(got, block, 64), 0);

    std::uint8_t reply[8]{};
    // The poll times out at once, giving 0 while the device stays present.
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
    // The closed peer makes the socket readable with a hang-up; a 0-byte read together with
    // POLLHUP sets gone_.
    EXPECT_EQ(device->Read(reply), 0u);
    EXPECT_FALSE(device->Present());
    const std::uint8_t block[4] = {1, 2, 3, 4};
    // Write stops at its Present() check, before any poll.
    EXPECT_EQ(device->Write(block), 0u);
}

TEST_F(UsblpDeviceTest, UsbHasNoIeee1284Negotiation) {
    EXPECT_FALSE(device->Negotiate({kIeee1284EcpMask, kIeee1284EcpMask}).has_value());
}

}  // namespace
}  // namespace luma::devices
