// A usblp node of the fake kernel with a printer behind it that answers the
// device-ID request; for the device's tests and the port monitor's over it.
#pragma once

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <cstring>
#include <memory>

#include "fake_kernel.h"
#include "platform/linux_devices.h"

namespace luma::devices::testing {

inline constexpr char kId[] = "MFG:VELDRAN;MDL:LUMETRA;CMD:VLD;";

// usblp's device-ID request as the driver numbers it.
inline bool IsDeviceIdRequest(unsigned long request) {
    return _IOC_TYPE(request) == 'P' && _IOC_NR(request) == 1 && _IOC_DIR(request) == _IOC_READ;
}

class UsblpDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kernel = std::make_shared<FakeKernel>();
        kernel->AddNode(
            "/dev/usb/lp0",
            [this](unsigned long request, void* argument) {
                if (!IsDeviceIdRequest(request) || !answerId) {
                    errno = ENOTTY;
                    return -1;
                }
                requestedSize = _IOC_SIZE(request);
                auto* out = static_cast<std::uint8_t*>(argument);
                const std::size_t length = std::strlen(kId) + 2;
                out[0] = static_cast<std::uint8_t>(length >> 8);
                out[1] = static_cast<std::uint8_t>(length);
                std::memcpy(out + 2, kId, length - 2);
                return 0;
            },
            true);
        device = UsblpDevice::Open("/dev/usb/lp0", kernel);
        ASSERT_NE(device, nullptr);
        device->SetWaitMs(0);
        printer = kernel->PrinterEnd("/dev/usb/lp0");
    }
    void TearDown() override { DetachAllParallelDevices(); }

    std::shared_ptr<FakeKernel> kernel;
    std::shared_ptr<UsblpDevice> device;
    int printer = -1;
    bool answerId = true;
    std::size_t requestedSize = 0;
};

}  // namespace luma::devices::testing
