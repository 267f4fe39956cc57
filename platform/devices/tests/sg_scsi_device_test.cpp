/*
 * Tests the SCSI generic device against a fake node, from the probe in Open to requests that
 * arrive through a Windows-style handle. FakeSg answers the probe from its fields, records each
 * SG_IO header and command, and lets the test's answer function fill in the result. The tests
 * change those fields between calls and check both what was sent to the node and what came back as
 * a ScsiOutcome. Tests that attach a device by name rely on the fixture to detach it.
 */
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <scsi/sg.h>

#include <cstring>

#include "fake_kernel.h"
#include "platform/error.h"
#include "platform/linux_devices.h"
#include "platform/scsi_device.h"

namespace luma::devices {
namespace {

using testing::FakeKernel;

// A SCSI generic node: address 2:0:5:0, a queue limit, and a device that
// answers each SG_IO through `answer`.
struct FakeSg {
    int blkSectGet = 65536;  // <= 0: BLKSECTGET refused
    int reserved = 32768;
    int hostNo = 2, channel = 0, target = 5;
    // By default a command succeeds with zero status and nothing left over; a test replaces this
    // to give data, sense or an error.
    std::function<int(sg_io_hdr_t&)> answer = [](sg_io_hdr_t&) { return 0; };
    // Copies of the headers. Their command and sense pointers lead to locals of Execute and must
    // not be followed once it has returned.
    std::vector<sg_io_hdr_t> seen;
    std::vector<std::vector<std::uint8_t>> cdbs;

    int operator()(unsigned long request, void* argument) {
        switch (request) {
            case SG_GET_VERSION_NUM:
                *static_cast<int*>(argument) = 30536;
                return 0;
            case SG_GET_SCSI_ID: {
                auto* id = static_cast<sg_scsi_id*>(argument);
                *id = sg_scsi_id{};
                id->host_no = hostNo;
                id->channel = channel;
                id->scsi_id = target;
                id->scsi_type = 3;
                return 0;
            }
            case BLKSECTGET:
                // Refusing the request, rather than answering 0, sends Open to its next source for
                // the limit.
                if (blkSectGet <= 0) {
                    errno = ENOTTY;
                    return -1;
                }
                *static_cast<int*>(argument) = blkSectGet;
                return 0;
            case SG_GET_RESERVED_SIZE:
                *static_cast<int*>(argument) = reserved;
                return 0;
            case SG_IO: {
                auto& header = *static_cast<sg_io_hdr_t*>(argument);
                // Recorded before answer runs, so the copy shows what Execute sent and not what
                // the answer wrote.
                seen.push_back(header);
                // The command bytes are copied out now because the array behind cmdp ends with the
                // Execute call.
                cdbs.emplace_back(header.cmdp, header.cmdp + header.cmd_len);
                return answer(header);
            }
            default:
                errno = ENOTTY;
                return -1;
        }
    }
};

class SgScsiDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kernel = std::make_shared<FakeKernel>();
        // The lambda goes through the fixture's own sg, so settings made after the node was added,
        // or after the device was opened, still take effect.
        kernel->AddNode("/dev/sg3", [this](unsigned long r, void* a) { return sg(r, a); });
    }
    void TearDown() override { DetachAllScsiDevices(); }
    std::shared_ptr<FakeKernel> kernel;
    FakeSg sg;
};

TEST_F(SgScsiDeviceTest, AddressComesFromTheScsiIdAndTheLimitFromTheQueue) {
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Address().portNumber, 2);
    EXPECT_EQ(device->Address().pathId, 0);
    EXPECT_EQ(device->Address().targetId, 5);
    EXPECT_EQ(device->PeripheralType(), 3);
    EXPECT_EQ(device->Capabilities().maximumTransferLength, 65536u);
    // Enough pages that the queue's limit is the one that counts.
    EXPECT_GE(device->Capabilities().maximumPhysicalPages * 4096u, 65536u);
    // The probe holds nothing open.
    EXPECT_EQ(kernel->OpenDescriptors(), 0);
}

TEST_F(SgScsiDeviceTest, TransferLimitFallsBackToSysfsThenToTheReservedBuffer) {
    // Turns off the first source, so the sysfs file decides: 120 KiB, that is 122880 bytes.
    sg.blkSectGet = 0;
    kernel->SetFolder("/sys/class/scsi_generic/sg3/device/block", {"sdb"});
    kernel->SetFile("/sys/class/scsi_generic/sg3/device/block/sdb/queue/max_sectors_kb", "120");
    auto fromSysfs = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(fromSysfs, nullptr);
    EXPECT_EQ(fromSysfs->Capabilities().maximumTransferLength, 120u * 1024u);

    // With no block entry sysfs gives nothing, and the reserved size of 32768 is left. The device
    // is opened anew because the limit is read in Open and then kept.
    kernel->SetFolder("/sys/class/scsi_generic/sg3/device/block", {});
    auto fromReserve = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(fromReserve, nullptr);
    EXPECT_EQ(fromReserve->Capabilities().maximumTransferLength, 32768u);
}

TEST_F(SgScsiDeviceTest, NodesThatAreNotScsiGenericAreRefused) {
    kernel->AddNode("/dev/sg9", [](unsigned long, void*) {
        errno = ENOTTY;
        return -1;
    });
    // This node opens but refuses the version request.
    EXPECT_EQ(SgScsiDevice::Open("/dev/sg9", kernel), nullptr);
    EXPECT_EQ(SgScsiDevice::Open("/dev/sg7", kernel), nullptr);  // no such node
}

TEST_F(SgScsiDeviceTest, InquiryGoesThroughSgIoWithItsDataPhase) {
    sg.answer = [](sg_io_hdr_t& h) {
        auto* data = static_cast<std::uint8_t*>(h.dxferp);
        // Bytes 8 to 31 of an INQUIRY reply: 8 for the vendor, 16 for the product.
        std::memcpy(data + 8, "VELDR   LUMETRA         ", 24);
        h.resid = 4;  // 32 of 36 bytes came
        return 0;
    };
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, 36, 0};
    std::uint8_t reply[36]{};
    ScsiOutcome outcome = device->Execute(cdb, ScsiDataDirection::In, reply);
    EXPECT_EQ(outcome.platformError, 0u);
    EXPECT_EQ(outcome.scsiStatus, kScsiStatusGood);
    // 36 bytes asked less a resid of 4.
    EXPECT_EQ(outcome.bytesTransferred, 32u);
    // 15 characters cover the padded vendor and the product name without its trailing spaces.
    EXPECT_EQ(std::memcmp(reply + 8, "VELDR   LUMETRA", 15), 0);
    ASSERT_EQ(sg.seen.size(), 1u);
    const sg_io_hdr_t& h = sg.seen[0];
    EXPECT_EQ(h.interface_id, 'S');
    EXPECT_EQ(h.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(h.dxfer_len, 36u);
    EXPECT_EQ(h.cmd_len, 6);
    EXPECT_EQ(h.timeout, 5000u * 1000u);
    EXPECT_GE(h.mx_sb_len, 16);
    EXPECT_EQ(sg.cdbs[0], std::vector<std::uint8_t>(cdb, cdb + 6));
    // Execute closes its descriptor before it returns.
    EXPECT_EQ(kernel->OpenDescriptors(), 0);
}

TEST_F(SgScsiDeviceTest, DirectionsMapToTheSgTransferDirections) {
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    std::uint8_t data[256]{};
    const std::uint8_t lut[6] = {0x11, 0, 1, 1, 0, 0};
    const std::uint8_t tur[6] = {};
    device->Execute(lut, ScsiDataDirection::Out, data);
    // An empty span with None must give a header with no data phase and length 0.
    device->Execute(tur, ScsiDataDirection::None, {});
    ASSERT_EQ(sg.seen.size(), 2u);
    EXPECT_EQ(sg.seen[0].dxfer_direction, SG_DXFER_TO_DEV);
    EXPECT_EQ(sg.seen[0].dxfer_len, 256u);
    EXPECT_EQ(sg.seen[1].dxfer_direction, SG_DXFER_NONE);
    EXPECT_EQ(sg.seen[1].dxfer_len, 0u);
}

TEST_F(SgScsiDeviceTest, CheckConditionPassesTheSenseDataBack) {
    sg.answer = [](sg_io_hdr_t& h) {
        h.status = 0x02;
        // The same status shifted right by one bit, as sg reports it; Execute reads status
        // instead.
        h.masked_status = 0x01;
        h.driver_status = 0x08;  // sense is there
        // Fixed-format sense of 18 bytes: the key is in byte 2, the additional codes are in bytes
        // 12 and 13, and byte 7 counts the 10 bytes after the first 8. The 0x55 in byte 17 lies
        // beyond the part that is handed back.
        const std::uint8_t sense[18] = {0x70, 0, 0x02, 0,    0,    0, 0, 10, 0,
                                        0,    0, 0,    0x3A, 0x01, 0, 0, 0,  0x55};
        std::memcpy(h.sbp, sense, sizeof sense);
        h.sb_len_wr = sizeof sense;
        return 0;
    };
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    const std::uint8_t tur[6] = {};
    ScsiOutcome outcome = device->Execute(tur, ScsiDataDirection::None, {});
    // A check condition is an answer from the device, so it is no platform error even though the
    // driver status is not 0.
    EXPECT_EQ(outcome.platformError, 0u);
    EXPECT_EQ(outcome.scsiStatus, kScsiStatusCheckCondition);
    EXPECT_EQ(outcome.sense[2], 0x02);
    EXPECT_EQ(outcome.sense[12], 0x3A);
    EXPECT_EQ(outcome.sense[13], 0x01);
    EXPECT_EQ(outcome.sense[15], 0);  // only 16 bytes of sense travel
}

TEST_F(SgScsiDeviceTest, FailuresBecomeThePlatformsErrors) {
    struct Case {
        // Each row sets one source of failure: the ioctl itself, the host, the driver or the
        // device's status byte. The last row differs, as a busy device gives platform error 0 and
        // the status is passed on.
        int ioctlErrno;
        unsigned short host, driver;
        std::uint8_t status;
        DWORD platformError;
        std::uint8_t scsiStatus;
    } cases[] = {
        {ENODEV, 0, 0, 0, ERROR_DEVICE_NOT_CONNECTED, 0},
        {EBUSY, 0, 0, 0, ERROR_NOT_READY, 0},
        {EIO, 0, 0, 0, ERROR_GEN_FAILURE, 0},
        {0, 0x01, 0, 0, ERROR_DEVICE_NOT_CONNECTED, 0},  // no connect
        {0, 0x03, 0, 0, ERROR_NOT_READY, 0},             // time out
        {0, 0x07, 0, 0, ERROR_GEN_FAILURE, 0},           // bus error
        {0, 0, 0x06, 0, ERROR_NOT_READY, 0},             // driver time-out
        {0, 0, 0, 0x08, 0, kScsiStatusBusy},             // device busy
    };
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    for (const Case& c : cases) {
        // Captures the current row by reference, so it is replaced on every pass, before Execute
        // calls it.
        sg.answer = [&](sg_io_hdr_t& h) {
            if (c.ioctlErrno) {
                errno = c.ioctlErrno;
                // With -1 the header is left alone, and errno must decide the error.
                return -1;
            }
            h.host_status = c.host;
            h.driver_status = c.driver;
            h.status = c.status;
            return 0;
        };
        const std::uint8_t tur[6] = {};
        ScsiOutcome outcome = device->Execute(tur, ScsiDataDirection::None, {});
        EXPECT_EQ(outcome.platformError, c.platformError)
            << c.ioctlErrno << " " << c.host << " " << c.driver;
        EXPECT_EQ(outcome.scsiStatus, c.scsiStatus);
    }
}

TEST_F(SgScsiDeviceTest, AVanishedNodeIsNotPresentAndCannotBeOpenedByName) {
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    AttachScsiDevice(u"\\\\.\\Scanner0", device);
    EXPECT_TRUE(device->Present());
    // From here each open of the node fails, while the device object and its attached name stay.
    kernel->SetOpenError("/dev/sg3", ENODEV);
    EXPECT_FALSE(device->Present());
    // The name is still attached, so the open has to fail because the device is no longer present.
    HANDLE h = CreateFileW(u"\\\\.\\Scanner0", GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    const std::uint8_t tur[6] = {};
    // Execute opens the node anew, gets ENODEV and reports it without sending a command.
    EXPECT_EQ(device->Execute(tur, ScsiDataDirection::None, {}).platformError,
              ERROR_DEVICE_NOT_CONNECTED);
}

TEST_F(SgScsiDeviceTest, ThePassThroughReachesTheNodeAndSenseLandsInTheRequestBlock) {
    sg.answer = [](sg_io_hdr_t& h) {
        h.status = 0x02;
        // The key is 6 and the additional code 0x29; the last two bytes are left at 0. The driver
        // status also stays 0, so the status byte alone must be enough for the sense to be copied.
        const std::uint8_t sense[16] = {0x70, 0, 0x06, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0x29, 0x00};
        std::memcpy(h.sbp, sense, sizeof sense);
        h.sb_len_wr = sizeof sense;
        return 0;
    };
    auto device = SgScsiDevice::Open("/dev/sg3", kernel);
    ASSERT_NE(device, nullptr);
    AttachScsiDevice(u"\\\\.\\Scanner0", device);
    HANDLE h = CreateFileW(u"\\\\.\\Scanner0", GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SCSI_ADDRESS address{};
    DWORD returned = 0;
    // The address travels from the node's SCSI ID through Open to the handle's caller.
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSI_GET_ADDRESS, nullptr, 0, &address, sizeof address,
                                &returned, nullptr));
    EXPECT_EQ(address.PortNumber, 2);
    EXPECT_EQ(address.TargetId, 5);
    IO_SCSI_CAPABILITIES caps{};
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSI_GET_CAPABILITIES, nullptr, 0, &caps, sizeof caps,
                                &returned, nullptr));
    // The same figure that BLKSECTGET gave to Open.
    EXPECT_EQ(caps.MaximumTransferLength, 65536u);

    SCSI_PASS_THROUGH_DIRECT_REQUEST request{};
    // The length of the inner header alone, not of the whole request with its sense area.
    request.Header.Length = sizeof(SCSI_PASS_THROUGH_DIRECT);
    // The command bytes stay 0, which makes a six-byte TEST UNIT READY.
    request.Header.CdbLength = 6;
    request.Header.SenseInfoLength = 16;
    // Counted from the start of the request. It has to match where Sense lies in the block, since
    // the checks below read the sense there.
    request.Header.SenseInfoOffset = 48;
    // The call succeeds although the device reports a check condition; the caller learns of that
    // from ScsiStatus.
    ASSERT_TRUE(DeviceIoControl(h, IOCTL_SCSI_PASS_THROUGH_DIRECT, &request, sizeof request,
                                &request, sizeof request, &returned, nullptr));
    EXPECT_EQ(request.Header.ScsiStatus, 2);
    // The sense key is the low four bits of byte 2.
    EXPECT_EQ(request.Sense[2] & 0x0f, 6);
    EXPECT_EQ(request.Sense[12], 0x29);
    CloseHandle(h);
}

}  // namespace
}  // namespace luma::devices
