/*
 * Runs device discovery over an invented device folder and checks which nodes are kept, in what
 * order and under which names. The handlers SgNode and UsbNode answer the ioctls with a fixed
 * identity, from which the descriptions are built. The results are then attached, and looking up
 * their names must return the same objects.
 */
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>

#include <cstring>

#include "fake_kernel.h"
#include "platform/linux_devices.h"

namespace luma::devices {
namespace {

using testing::FakeKernel;

// Does nothing but occupy a name, so that discovery has to pick the next one.
class NoDevice : public ScsiDeviceBackend {
  public:
    ScsiAddress Address() const override { return {}; }
    ScsiAdapterCapabilities Capabilities() const override { return {}; }
    ScsiOutcome Execute(std::span<const std::uint8_t>, ScsiDataDirection,
                        std::span<std::uint8_t>) override {
        return {};
    }
};

int SgNode(unsigned long request, void* argument) {
    switch (request) {
        case SG_GET_VERSION_NUM:
            *static_cast<int*>(argument) = 30536;
            return 0;
        case SG_GET_SCSI_ID: {
            auto* id = static_cast<sg_scsi_id*>(argument);
            *id = sg_scsi_id{};
            id->host_no = 3;
            id->scsi_id = 6;
            return 0;
        }
        case BLKSECTGET:
            *static_cast<int*>(argument) = 131072;
            return 0;
        case SG_IO: {
            auto& h = *static_cast<sg_io_hdr_t*>(argument);
            // 0x12 is INQUIRY. Its reply holds the vendor in bytes 8 to 15 and the product in
            // bytes 16 to 31, both padded with spaces, hence 24 bytes from offset 8.
            if (h.cmdp[0] == 0x12)
                std::memcpy(static_cast<std::uint8_t*>(h.dxferp) + 8, "VELDR   LUMETRA         ",
                            24);
            return 0;
        }
        default:
            errno = ENOTTY;
            return -1;
    }
}

int UsbNode(unsigned long request, void* argument) {
    // The request number also encodes the buffer length, so just its type letter is compared.
    if (_IOC_TYPE(request) != 'P') {
        errno = ENOTTY;
        return -1;
    }
    const char id[] = "MFG:VELDRAN;MDL:LUMETRA;";
    auto* out = static_cast<std::uint8_t*>(argument);
    out[0] = 0;
    // The length counts its own two bytes but not the closing NUL: 24 characters make sizeof id
    // 25, and the byte holds 26.
    out[1] = sizeof id + 1;
    std::memcpy(out + 2, id, sizeof id - 1);
    return 0;
}

TEST(LinuxDeviceDiscoveryTest, FindsTheNodesAndNamesThemAfterTheNamesInUse) {
    auto kernel = std::make_shared<FakeKernel>();
    // sg1 is listed before sg0, and sgx has no node behind it.
    kernel->SetFolder("/x/dev", {"null", "sg1", "sda", "sg0", "sgx", "parport0"});
    kernel->SetFolder("/x/dev/usb", {"lp0", "hiddev0"});
    kernel->AddNode("/x/dev/sg0", &SgNode);
    kernel->AddNode("/x/dev/sg1", &SgNode);
    kernel->SetOpenError("/x/dev/sg1", EACCES);  // not ours to open: left out
    kernel->AddNode("/x/dev/usb/lp0", &UsbNode, true);
    kernel->AddNode("/x/dev/parport0", [](unsigned long, void*) {
        errno = EBUSY;
        return -1;
    });  // claimed elsewhere

    // Scanner0 is taken, so the SCSI node found below must become Scanner1.
    AttachScsiDevice(u"\\\\.\\Scanner0", std::make_shared<NoDevice>());
    auto found = FindLinuxDevices(kernel, "/x/dev");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, LinuxDevice::Scsi);
    EXPECT_EQ(found[0].path, "/x/dev/sg0");
    EXPECT_EQ(found[0].name, u"\\\\.\\Scanner1");
    // 3 and 6 are the host and target numbers from SgNode; the padding of the INQUIRY text is
    // gone.
    EXPECT_EQ(found[0].description, "SCSI 3:0:6:0 VELDR LUMETRA");
    EXPECT_EQ(found[1].kind, LinuxDevice::Usb);
    EXPECT_EQ(found[1].name, u"USB001");
    EXPECT_EQ(found[1].description, "LUMETRA");

    AttachLinuxDevices(found);
    EXPECT_EQ(FindScsiDevice(u"\\\\.\\Scanner1"), found[0].scsi);
    EXPECT_EQ(FindParallelDevice(u"USB001"), found[1].parallel);
    // There is no fixture here, so the test empties the shared tables itself.
    DetachAllScsiDevices();
    DetachAllParallelDevices();
}

}  // namespace
}  // namespace luma::devices
