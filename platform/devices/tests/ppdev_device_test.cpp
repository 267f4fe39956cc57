/*
 * Tests the parallel port device against a fake port node whose data goes through a socket pair,
 * with the test holding the printer's end. The node's handler logs claims, releases and negotiated
 * modes, so a test can check the order of port operations as well as the bytes. Setup opens the
 * device first and then fetches the printer's end, because the pair is created by that open.
 */
#include <gtest/gtest.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_kernel.h"
#include "platform/linux_devices.h"

namespace luma::devices {
namespace {

using testing::FakeKernel;

class PpdevDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kernel = std::make_shared<FakeKernel>();
        // The handler captures the fixture, so a change to ecp affects negotiations on a device
        // that is already open.
        kernel->AddNode(
            "/dev/parport0",
            [this](unsigned long request, void* argument) {
                switch (request) {
                    case PPCLAIM:
                        calls.push_back("claim");
                        return 0;
                    case PPRELEASE:
                        calls.push_back("release");
                        return 0;
                    case PPSETTIME:
                        return 0;
                    case PPNEGOT: {
                        int mode = *static_cast<int*>(argument);
                        // Refuses ECP as a port or printer without it would. The refused mode is
                        // not logged.
                        if (mode == IEEE1284_MODE_ECP && !ecp) {
                            errno = EIO;
                            return -1;
                        }
                        modes.push_back(mode);
                        // Asking for the device ID in nibble mode makes the printer send it at
                        // once, so the bytes are waiting when the device reads.
                        if (mode == (IEEE1284_MODE_NIBBLE | IEEE1284_DEVICEID)) sendId();
                        return 0;
                    }
                    default:
                        errno = ENOTTY;
                        return -1;
                }
            },
            true);
        device = PpdevDevice::Open("/dev/parport0", kernel);
        ASSERT_NE(device, nullptr);
        printer = kernel->PrinterEnd("/dev/parport0");
        // Drops modes logged while opening, so each test sees its own. The calls list is kept,
        // since the first test looks for the claim.
        modes.clear();
    }
    // The device releases the port through the handler, which uses the lists below.
    void TearDown() override { device.reset(); }
    // Writes to the printer's end, so it works after SetUp has stored that descriptor.
    void sendId() {
        const std::string id = "MFG:VELDRAN;MODEL:LUMETRA;";
        // Two length bytes, high byte first, that count themselves: 26 characters give 28.
        std::vector<std::uint8_t> wire{0, static_cast<std::uint8_t>(id.size() + 2)};
        wire.insert(wire.end(), id.begin(), id.end());
        ASSERT_EQ(::write(printer, wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
    }

    std::shared_ptr<FakeKernel> kernel;
    std::shared_ptr<PpdevDevice> device;
    int printer = -1;
    bool ecp = false;
    std::vector<std::string> calls;
    std::vector<int> modes;
};

TEST_F(PpdevDeviceTest, ThePortIsClaimedWhileOpenAndReleasedAfter) {
    EXPECT_EQ(calls, std::vector<std::string>{"claim"});
    device.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"claim", "release"}));
}

TEST_F(PpdevDeviceTest, DeviceIdIsReadInItsOwnNegotiationAndThePortGoesBack) {
    auto id = device->DeviceId();
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(std::string(id->begin() + 2, id->end()), "MFG:VELDRAN;MODEL:LUMETRA;");
    // The length bytes stay in the result, so the low one equals the size of the whole vector.
    EXPECT_EQ((*id)[1], id->size());
    EXPECT_EQ(modes,
              (std::vector<int>{IEEE1284_MODE_NIBBLE | IEEE1284_DEVICEID, IEEE1284_MODE_COMPAT}));
}

TEST_F(PpdevDeviceTest, StatusIsReadInNibbleModeAndDataWrittenInCompatibilityMode) {
    const std::uint8_t status[8] = {0xE4, 0x72, 0, 0, 3, 2, 0x92, 2};
    ASSERT_EQ(::write(printer, status, 8), 8);
    std::uint8_t reply[8]{};
    EXPECT_EQ(device->Read(reply), 8u);
    EXPECT_EQ(std::memcmp(reply, status, 8), 0);
    // Read switches to nibble mode for the status and then puts the port back, which leaves it
    // ready for the write that follows.
    EXPECT_EQ(modes, (std::vector<int>{IEEE1284_MODE_NIBBLE, IEEE1284_MODE_COMPAT}));
    const std::uint8_t block[64] = {0x1b, 0x50};
    EXPECT_EQ(device->Write(block), 64u);
    std::uint8_t got[64]{};
    // The block arrives whole at the printer's end, with no framing added.
    EXPECT_EQ(::read(printer, got, 64), 64);
    EXPECT_EQ(got[1], 0x50);
}

// The cases are ECP that works, ECP that the port refuses, and nibble reading with Centronics
// writing. A refusal must give an empty result, not a lesser mode.
TEST_F(PpdevDeviceTest, NegotiationSettlesOnWhatThePortCanDo) {
    struct Case {
        bool ecpWorks;
        Ieee1284Modes requested;
        bool settles;
        Ieee1284Modes settled;
        int mode;
    } cases[] = {
        {true,
         {kIeee1284EcpMask, kIeee1284EcpMask},
         true,
         {kIeee1284EcpMask, kIeee1284EcpMask},
         IEEE1284_MODE_ECP},
        {false, {kIeee1284EcpMask, kIeee1284EcpMask}, false, {}, 0},
        {false,
         {kIeee1284Nibble, kIeee1284Centronics},
         true,
         {kIeee1284Nibble, kIeee1284Centronics},
         IEEE1284_MODE_COMPAT},
    };
    for (const Case& c : cases) {
        ecp = c.ecpWorks;
        modes.clear();
        // Each case starts from compatibility mode; otherwise a port left in ECP by the case
        // before could hide a missing negotiation.
        device->Negotiate({kIeee1284Nibble, kIeee1284Centronics});  // back to compatibility
        // The reset may log modes of its own, which must not count for the case.
        modes.clear();
        auto settled = device->Negotiate(c.requested);
        ASSERT_EQ(settled.has_value(), c.settles);
        // An empty result has no masks to compare, and reading them would be undefined.
        if (!c.settles) continue;
        EXPECT_EQ(settled->readMask, c.settled.readMask);
        EXPECT_EQ(settled->writeMask, c.settled.writeMask);
        // The logged modes are compared for ECP alone; the nibble and Centronics case is judged by
        // its masks.
        if (c.mode == IEEE1284_MODE_ECP) {
            EXPECT_EQ(modes, std::vector<int>{IEEE1284_MODE_ECP});
        }
    }
}

}  // namespace
}  // namespace luma::devices
