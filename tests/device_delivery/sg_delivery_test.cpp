// A print job delivered by lumaport through the SCSI generic backend: the
// pass-through becomes SG_IO on a /dev/sg node, here a stand-in for the
// kernel behind which the simulated printer answers. The sheet must be the
// one the simulated printer prints when attached directly, and no command
// may carry more than the node's queue allows.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <scsi/sg.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "delivery_fixture.h"
#include "host/core/printer_setup.h"
#include "platform/linux_devices.h"
#include "platform/scsi_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "sim/scsi_printer.h"

namespace luma::host {
namespace {

namespace fs = std::filesystem;

// /dev/sg7: a SCSI generic node at 1:0:4 whose commands the simulated
// printer answers, with a queue that takes at most `queueBytes` a command.
class SgNodeOverPrinter : public devices::Syscalls {
  public:
    // The limit is only reported to the caller and not enforced here: a larger command would still
    // run, and the test finds it through LargestTransfer().
    SgNodeOverPrinter(std::shared_ptr<sim::ScsiPrinter> printer, int queueBytes)
        : printer_(std::move(printer)), queueBytes_(queueBytes) {}

    int Open(const std::string& path, int) override {
        if (path != "/dev/sg7") {
            errno = ENOENT;
            return -1;
        }
        // The caller needs a real descriptor that it can close. One end of a socket pair serves,
        // and the other is closed at once because no data goes through it: Ioctl ignores the
        // descriptor.
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) < 0) return -1;
        ::close(pair[1]);
        return pair[0];
    }
    int Ioctl(int, unsigned long request, void* argument) override {
        switch (request) {
            case SG_GET_VERSION_NUM:
                *static_cast<int*>(argument) = 30536;
                return 0;
            case SG_GET_SCSI_ID: {
                auto* id = static_cast<sg_scsi_id*>(argument);
                *id = sg_scsi_id{};
                // The struct was zeroed first, so channel and lun stay 0 and the node reports
                // itself as 1:0:4.
                id->host_no = 1;
                id->scsi_id = 4;
                id->scsi_type = 3;
                return 0;
            }
            // For an sg node this request gives the limit in bytes, unlike a block device, where
            // it counts sectors. The value must come out unchanged as the device's
            // maximumTransferLength.
            case BLKSECTGET:
                *static_cast<int*>(argument) = queueBytes_;
                return 0;
            case SG_IO:
                return Execute(*static_cast<sg_io_hdr_t*>(argument));
            default:
                // ENOTTY is the usual answer of a driver to a request it does not know.
                errno = ENOTTY;
                return -1;
        }
    }
    std::size_t LargestTransfer() const {
        std::lock_guard lock(mutex_);
        return largest_;
    }
    std::size_t Commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

  private:
    int Execute(sg_io_hdr_t& h) {
        {
            // The lock covers only the counters and is released before the printer runs. Commands
            // refused below are counted as well.
            std::lock_guard lock(mutex_);
            largest_ = std::max<std::size_t>(largest_, h.dxfer_len);
            ++commands_;
        }
        // An sg version 3 header carries 'S' as its interface id, and command blocks of 1 to 16
        // bytes are accepted.
        if (h.interface_id != 'S' || h.cmd_len == 0 || h.cmd_len > 16) {
            errno = EINVAL;
            return -1;
        }
        devices::ScsiDataDirection direction = devices::ScsiDataDirection::None;
        if (h.dxfer_direction == SG_DXFER_FROM_DEV) direction = devices::ScsiDataDirection::In;
        if (h.dxfer_direction == SG_DXFER_TO_DEV) direction = devices::ScsiDataDirection::Out;
        // The span lies directly over the caller's buffer, so data from the printer lands there
        // without a further copy.
        std::span<std::uint8_t> data(static_cast<std::uint8_t*>(h.dxferp), h.dxfer_len);
        devices::ScsiOutcome outcome = printer_->Execute({h.cmdp, h.cmd_len}, direction, data);
        // A platform error means the command got no SCSI answer, so the ioctl itself fails. A SCSI
        // error such as check condition still returns 0 and is told through the header's status
        // fields.
        if (outcome.platformError != 0) {
            errno = ENODEV;
            return -1;
        }
        h.status = outcome.scsiStatus;
        // The masked status is the status byte shifted right by one, so check condition, 0x02,
        // becomes 0x01.
        h.masked_status = static_cast<unsigned char>(outcome.scsiStatus >> 1);
        h.host_status = 0;
        h.driver_status = outcome.scsiStatus == devices::kScsiStatusCheckCondition ? 0x08 : 0;
        // The residue is what was asked for less what arrived: a read of 96 bytes that brings 36
        // leaves 60. The min keeps it from going negative, and transfers that are not reads report
        // 0.
        h.resid = direction == devices::ScsiDataDirection::In
                      ? static_cast<int>(h.dxfer_len - std::min<std::uint32_t>(
                                                           outcome.bytesTransferred, h.dxfer_len))
                      : 0;
        h.sb_len_wr = 0;
        if (outcome.scsiStatus == devices::kScsiStatusCheckCondition) {
            // No more sense bytes are copied than the caller's buffer holds, and sb_len_wr tells
            // how many were written. It stays 0 when there is no sense data.
            const std::size_t n = std::min<std::size_t>(h.mx_sb_len, outcome.sense.size());
            std::copy_n(outcome.sense.begin(), n, h.sbp);
            h.sb_len_wr = static_cast<unsigned char>(n);
        }
        return 0;
    }

    std::shared_ptr<sim::ScsiPrinter> printer_;
    int queueBytes_;
    // Guards the two counters below; mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::size_t largest_ = 0;
    std::size_t commands_ = 0;
};

class SgDelivery : public testing::DeliveryTest {
  protected:
    // Both prints use this same request, so a difference between the sheets can only come from the
    // way the commands travelled.
    PrintSummary Print(const fs::path& out) {
        PrintRequest request;
        request.images = {fs::path(LUMA_SOURCE_DIR) / "samples" / "photo.jpg"};
        request.printer = "scsi";
        request.options.paper = "L";
        return PrintTo(request, out);
    }
};

TEST_F(SgDelivery, LumaportPrintsThroughScsiGenericWithinTheQueuesLimit) {
    // The sheet of the simulated printer attached directly.
    PrintSummary direct = Print(state_ / "direct");
    ASSERT_TRUE(direct.Completed()) << direct.FailureText();
    ASSERT_EQ(direct.sheets.size(), 1u);

    // The same printer model behind a SCSI generic node at the same address,
    // under the next scanner name: lumaport's discovery lets it win the address.
    sim::ScsiScenario scenario;
    scenario.address = kScsiPrinterAddress;
    // The test keeps this output itself, because sheets printed behind the node are recorded here
    // and not in the folder given to Print.
    auto output = std::make_shared<sim::PrintOutput>(state_ / "sg", "sg");
    auto printer = std::make_shared<sim::ScsiPrinter>(scenario, output);
    // 12288 bytes is 12 KiB, so image data larger than that has to be split over several commands.
    constexpr int kQueueBytes = 12288;
    auto kernel = std::make_shared<SgNodeOverPrinter>(printer, kQueueBytes);
    auto node = devices::SgScsiDevice::Open("/dev/sg7", kernel);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Capabilities().maximumTransferLength, static_cast<std::uint32_t>(kQueueBytes));
    devices::AttachScsiDevice(u"\\\\.\\Scanner1", node);

    // Print attaches the direct printer again, with "unused" as its folder. The job is expected at
    // the node instead, which the print count below confirms.
    PrintSummary throughSg = Print(state_ / "unused");
    ASSERT_TRUE(throughSg.Completed()) << throughSg.FailureText();
    ASSERT_EQ(output->Prints(), 1u) << "the job did not reach the node";
    EXPECT_GT(kernel->Commands(), 10u);
    // The largest request seen over the whole run, including discovery, must fit the queue.
    EXPECT_LE(kernel->LargestTransfer(), static_cast<std::size_t>(kQueueBytes));
    const auto sheets = output->Sheets();
    ASSERT_EQ(sheets.size(), 1u);
    std::ifstream a(direct.sheets.front(), std::ios::binary),
        b(sheets.front().pngPath, std::ios::binary);
    const std::vector<char> want((std::istreambuf_iterator<char>(a)), {}),
        got((std::istreambuf_iterator<char>(b)), {});
    // Two files that could not be read would both give empty vectors and compare equal, so the
    // reference must hold something.
    EXPECT_FALSE(want.empty());
    EXPECT_EQ(got, want) << "the sheet through SCSI generic differs";
}

}  // namespace
}  // namespace luma::host
