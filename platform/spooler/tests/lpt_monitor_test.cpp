// The system's LPT/USB port monitor over a parallel device backend.
#include "platform/lpt_monitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/parallel_backend.h"
#include "platform/spooler.h"
#include "runtime_test_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Stands in for a real parallel device. A test sets the public fields before a call, the monitor
// meets them through the backend interface, and the test then reads back what the device was
// given.
class CableDevice : public luma::devices::ParallelDeviceBackend {
  public:
    bool Present() const override { return present; }
    std::size_t Write(std::span<const std::uint8_t> data) override {
        // The cap applies to each call, not to the total. With accept at 40, a 100-byte write
        // takes 40 bytes, and with 0 the device is stalled but the attempt is still counted.
        std::size_t n = std::min(data.size(), accept);
        taken.insert(taken.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n));
        ++writes;
        return n;
    }
    std::size_t Read(std::span<std::uint8_t> data) override {
        // Reading drains the reply: three queued bytes read into an 8-byte buffer give 3, and the
        // next read gives 0.
        std::size_t n = std::min(data.size(), reply.size());
        std::copy_n(reply.begin(), n, data.begin());
        reply.erase(reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(n));
        return n;
    }
    std::optional<Bytes> DeviceId() override { return id; }
    std::optional<luma::devices::Ieee1284Modes> Negotiate(luma::devices::Ieee1284Modes r) override {
        // The answer is handed back without masking it by the request, so any narrowing a test
        // sees was done by the monitor.
        asked = r;
        return modes;
    }

    bool present = true;
    std::size_t accept = SIZE_MAX;
    Bytes taken;
    int writes = 0;
    Bytes reply;
    std::optional<Bytes> id;
    luma::devices::Ieee1284Modes asked{};
    std::optional<luma::devices::Ieee1284Modes> modes;
};

// Builds a device ID as the backend delivers it: a big-endian 16-bit length, then the text. The
// declared length is independent of the real one, so a test can make it wrong; 26 becomes the
// bytes 0x00 0x1A.
Bytes WithLength(const std::string& text, std::size_t declared) {
    Bytes id(text.size() + 2);
    id[0] = static_cast<std::uint8_t>(declared >> 8);
    id[1] = static_cast<std::uint8_t>(declared);
    std::memcpy(id.data() + 2, text.data(), text.size());
    return id;
}

class LptPortMonitor : public luma::testing::VirtualClockTest {
  protected:
    void SetUp() override {
        VirtualClockTest::SetUp();
        // The device must be attached before the port is opened, because opening a port with no
        // device fails. Attaching as USB001 and opening as usb001 also shows that case is ignored.
        device_ = std::make_shared<CableDevice>();
        luma::devices::AttachParallelDevice(u"USB001", device_);
        std::u16string name = u"usb001";
        ASSERT_TRUE(m_.pfnOpenPort(name.data(), &port_));
    }
    void TearDown() override {
        // A null handle means that opening failed or that the test closed the port itself. An open
        // port is closed while its device is still attached.
        if (port_) {
            EXPECT_TRUE(m_.pfnClosePort(port_));
        }
        luma::devices::DetachAllParallelDevices();
        VirtualClockTest::TearDown();
    }
    BOOL Query(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, DWORD& returned) {
        // The call types its buffers as wide strings, but they carry raw bytes here and both sizes
        // count bytes, so callers pass sizeof directly.
        return m_.pfnGetPrinterDataFromPort(port_, code, nullptr, static_cast<LPWSTR>(in), inSize,
                                            static_cast<LPWSTR>(out), outSize, &returned);
    }

    MONITOR& m_ = *LumaLptPortMonitor();
    std::shared_ptr<CableDevice> device_;
    HANDLE port_ = nullptr;
};

TEST_F(LptPortMonitor, OffersTheOperationsALanguageMonitorNeeds) {
    EXPECT_NE(m_.pfnOpenPort, nullptr);
    EXPECT_NE(m_.pfnStartDocPort, nullptr);
    EXPECT_NE(m_.pfnWritePort, nullptr);
    EXPECT_NE(m_.pfnReadPort, nullptr);
    EXPECT_NE(m_.pfnEndDocPort, nullptr);
    EXPECT_NE(m_.pfnClosePort, nullptr);
    EXPECT_NE(m_.pfnGetPrinterDataFromPort, nullptr);
}

TEST_F(LptPortMonitor, OpenFailsWithoutADeviceOnThePort) {
    std::u16string name = u"LPT9:";
    HANDLE other = nullptr;
    EXPECT_FALSE(m_.pfnOpenPort(name.data(), &other));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(LptPortMonitor, DeviceIdComesWithoutItsLengthBytes) {
    std::string text = "MFG:VELDRAN;MDL:LUMETRA;";
    struct {
        std::size_t declared;
        // The declared length includes its own two bytes, and the text has 24. So 26 gives 24, 124
        // is cut to the 24 present, 10 gives 8, and 1 gives 0 instead of wrapping below zero.
        std::size_t expected;
    } cases[] = {{text.size() + 2, text.size()}, {text.size() + 100, text.size()}, {10, 8}, {1, 0}};
    for (auto& c : cases) {
        device_->id = WithLength(text, c.declared);
        char out[1024] = {};
        // The odd start value proves that the count is written even when the result is empty.
        DWORD returned = 99;
        ASSERT_TRUE(Query(IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, out, sizeof out, returned));
        EXPECT_EQ(std::string(out, returned), text.substr(0, c.expected));
    }
}

TEST_F(LptPortMonitor, DeviceIdThatDoesNotFitOrIsMissingFails) {
    // A correct ID of 24 characters cannot fit the 8-byte buffer, so the call must fail rather
    // than return a cut text.
    device_->id = WithLength("MFG:VELDRAN;MDL:LUMETRA;", 26);
    char out[8];
    DWORD returned = 0;
    EXPECT_FALSE(Query(IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, out, sizeof out, returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    device_->id.reset();
    EXPECT_FALSE(Query(IOCTL_PAR_QUERY_DEVICE_ID, nullptr, 0, out, sizeof out, returned));
    EXPECT_EQ(returned, 0u);
}

TEST_F(LptPortMonitor, NegotiationAnswersWithinTheRequestedModes) {
    // The device offers more than is asked. The request is 0x0700 in both masks, so the read
    // answer is 0x0704 & 0x0700 = 0x0700 and the write answer is 0x0001 & 0x0700 = 0.
    device_->modes = luma::devices::Ieee1284Modes{0x0704, 0x0001};
    PARCLASS_NEGOTIATION_MASK request{ECP_HW_NOIRQ | ECP_HW_IRQ | ECP_SW,
                                      ECP_HW_NOIRQ | ECP_HW_IRQ | ECP_SW};
    // All bits start set, so a mask left unwritten would show up in the checks below.
    PARCLASS_NEGOTIATION_MASK answer{0xFFFF, 0xFFFF};
    DWORD returned = 0;
    ASSERT_TRUE(Query(IOCTL_IEEE1284_NEGOTIATE, &request, sizeof request, &answer, sizeof answer,
                      returned));
    EXPECT_EQ(returned, 4u);
    EXPECT_EQ(device_->asked.readMask, 0x0700);
    EXPECT_EQ(answer.usReadMask, 0x0700);
    EXPECT_EQ(answer.usWriteMask, 0x0000);
    // Three refusals follow: a device that agrees on no mode, an input shorter than the two 16-bit
    // masks, and an unknown control code.
    device_->modes.reset();
    EXPECT_FALSE(Query(IOCTL_IEEE1284_NEGOTIATE, &request, sizeof request, &answer, sizeof answer,
                       returned));
    EXPECT_FALSE(Query(IOCTL_IEEE1284_NEGOTIATE, &request, 2, &answer, sizeof answer, returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(Query(0x12345, nullptr, 0, nullptr, 0, returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(LptPortMonitor, WritesAndReadsGoToTheDevice) {
    DOC_INFO_1W doc{};
    ASSERT_TRUE(m_.pfnStartDocPort(port_, nullptr, 1, 1, reinterpret_cast<LPBYTE>(&doc)));
    Bytes data(100, 0x1B);
    // A partial write counts as success, and the caller learns from the count that 60 of the 100
    // bytes are still to be sent.
    device_->accept = 40;
    DWORD written = 0;
    EXPECT_TRUE(m_.pfnWritePort(port_, data.data(), 100, &written));
    EXPECT_EQ(written, 40u);
    device_->reply = {1, 2, 3};
    BYTE in[8] = {};
    DWORD read = 0;
    EXPECT_TRUE(m_.pfnReadPort(port_, in, sizeof in, &read));
    EXPECT_EQ(read, 3u);
    EXPECT_TRUE(m_.pfnReadPort(port_, in, sizeof in, &read));
    EXPECT_EQ(read, 0u);  // nothing to say: no wait
    EXPECT_TRUE(m_.pfnEndDocPort(port_));
}

TEST_F(LptPortMonitor, StalledPrinterGetsAMomentThenNothingIsWritten) {
    device_->accept = 0;
    Bytes data(64, 0);
    DWORD written = 7;
    std::uint64_t start = Elapsed();
    EXPECT_FALSE(m_.pfnWritePort(port_, data.data(), 64, &written));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(written, 0u);
    // Time comes from the virtual clock, so the wait can be checked exactly. The device sees two
    // attempts in that span, and the count of 7 set beforehand must become 0.
    EXPECT_EQ(Elapsed() - start, LPT_MONITOR_WRITE_WAIT);
    EXPECT_EQ(device_->writes, 2);
}

TEST_F(LptPortMonitor, AbsentDeviceIsNotConnected) {
    // The device stays attached and the port stays open; only its presence changes, so starting a
    // document, writing and reading must each notice it on a handle that was valid before.
    device_->present = false;
    DOC_INFO_1W doc{};
    EXPECT_FALSE(m_.pfnStartDocPort(port_, nullptr, 1, 1, reinterpret_cast<LPBYTE>(&doc)));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    BYTE b = 0;
    DWORD n = 0;
    EXPECT_FALSE(m_.pfnWritePort(port_, &b, 1, &n));
    EXPECT_EQ(GetLastError(), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_FALSE(m_.pfnReadPort(port_, &b, 1, &n));
}

TEST_F(LptPortMonitor, ClosedOrForeignHandlesAreRefused) {
    HANDLE closed = port_;
    ASSERT_TRUE(m_.pfnClosePort(port_));
    // Cleared so that TearDown does not close the same handle a second time.
    port_ = nullptr;
    int foreign = 0;
    // Three kinds of bad handle: one that was valid until just now, the address of an unrelated
    // int that opening never returned, and null.
    for (HANDLE bad : {closed, static_cast<HANDLE>(&foreign), static_cast<HANDLE>(nullptr)}) {
        BYTE b = 0;
        DWORD n = 0;
        EXPECT_FALSE(m_.pfnWritePort(bad, &b, 1, &n));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(m_.pfnClosePort(bad));
    }
}

}  // namespace
