// A print job delivered by lumalangmon through the usblp backend: the port
// monitor's writes, reads and device-ID query become write, read and
// LPIOC_GET_DEVICE_ID on a /dev/usb/lp node, here a stand-in for the kernel
// that hands them to the simulated LPT/USB printer. The sheet must be the
// one that printer prints when attached directly.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "delivery_fixture.h"
#include "host/core/printer_setup.h"
#include "platform/linux_devices.h"
#include "platform/parallel_backend.h"
#include "platform/services/clock_service.h"
#include "platform/services/message_box_service.h"
#include "platform/services/registry_service.h"
#include "platform/services/spooler_service.h"
#include "sim/lpt_printer.h"

namespace luma::host {
namespace {

namespace fs = std::filesystem;

// /dev/usb/lp0 with the simulated printer on the cable: every call reaches it
// at once, as usblp's non-blocking calls return at once.
class UsblpNodeOverPrinter : public devices::Syscalls {
  public:
    explicit UsblpNodeOverPrinter(std::shared_ptr<sim::LptPrinter> printer)
        : printer_(std::move(printer)) {}
    int Open(const std::string& path, int) override {
        if (path != "/dev/usb/lp0") {
            errno = ENOENT;
            return -1;
        }
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) < 0) return -1;
        ::close(pair[1]);
        return pair[0];
    }
    int Poll(pollfd* fds, nfds_t count, int) override {
        for (nfds_t i = 0; i < count; ++i)
            fds[i].revents = static_cast<short>(fds[i].events & (POLLIN | POLLOUT));
        return static_cast<int>(count);
    }
    ssize_t Write(int, const void* buffer, std::size_t size) override {
        std::lock_guard lock(mutex_);
        bytesWritten_ += size;
        const std::size_t taken = printer_->Write({static_cast<const std::uint8_t*>(buffer), size});
        if (taken == 0) {
            errno = EAGAIN;
            return -1;
        }
        return static_cast<ssize_t>(taken);
    }
    ssize_t Read(int, void* buffer, std::size_t size) override {
        std::lock_guard lock(mutex_);
        const std::size_t n = printer_->Read({static_cast<std::uint8_t*>(buffer), size});
        if (n == 0) {
            errno = EAGAIN;
            return -1;
        }
        ++replies_;
        return static_cast<ssize_t>(n);
    }
    int Ioctl(int, unsigned long request, void* argument) override {
        if (_IOC_TYPE(request) != 'P' || _IOC_NR(request) != 1) {
            errno = ENOTTY;
            return -1;
        }
        std::lock_guard lock(mutex_);
        ++idQueries_;
        auto id = printer_->DeviceId();
        if (!id) {
            errno = EIO;
            return -1;
        }
        std::memcpy(argument, id->data(), std::min<std::size_t>(id->size(), _IOC_SIZE(request)));
        return 0;
    }
    std::size_t Replies() const {
        std::lock_guard lock(mutex_);
        return replies_;
    }
    std::size_t IdQueries() const {
        std::lock_guard lock(mutex_);
        return idQueries_;
    }

  private:
    std::shared_ptr<sim::LptPrinter> printer_;
    mutable std::mutex mutex_;
    std::size_t bytesWritten_ = 0, replies_ = 0, idQueries_ = 0;
};

std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), {});
}

using UsblpDelivery = testing::DeliveryTest;

TEST_F(UsblpDelivery, LumalangmonPrintsThroughUsblp) {
    const fs::path& state = state_;

    PrintRequest request;
    request.images = {fs::path(LUMA_SOURCE_DIR) / "samples" / "photo.jpg"};
    request.printer = "VELDRAN LUMETRA-DX(LPT/USB)";
    request.options.paper = "W";
    PrintSummary direct = PrintTo(request, state / "direct");
    ASSERT_TRUE(direct.Completed()) << direct.FailureText();
    ASSERT_EQ(direct.sheets.size(), 1u);

    // The same model on a real USB port: the printer of the spooler on USB002.
    auto output = std::make_shared<sim::PrintOutput>(state / "usblp", "usblp");
    auto printer = std::make_shared<sim::LptPrinter>(sim::LptScenario{}, output);
    auto kernel = std::make_shared<UsblpNodeOverPrinter>(printer);
    auto node = devices::UsblpDevice::Open("/dev/usb/lp0", kernel);
    ASSERT_NE(node, nullptr);
    node->SetWaitMs(0);
    devices::AttachParallelDevice(u"USB002", node);
    luma::spooler::Spooler::Instance().RemovePrinter(u"LUMETRA on usblp");
    ASSERT_TRUE(luma::spooler::Spooler::Instance().AddPrinter(
        {u"LUMETRA on usblp", kLptDriverName, u"USB002", u"", {}}));
    request.printer = "LUMETRA on usblp";
    PrintSummary throughUsblp = PrintTo(request, state / "unused");
    EXPECT_TRUE(throughUsblp.Completed()) << throughUsblp.FailureText();
    EXPECT_GE(kernel->IdQueries(), 1u);  // the model check read the device ID
    EXPECT_GE(kernel->Replies(), 2u);    // and the status replies came by reads
    ASSERT_EQ(output->Prints(), 1u) << "the job did not reach the node";
    EXPECT_EQ(Bytes(output->Sheets().front().pngPath), Bytes(direct.sheets.front()));
}

}  // namespace
}  // namespace luma::host
