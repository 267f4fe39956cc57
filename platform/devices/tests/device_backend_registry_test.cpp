/*
 * Checks the tables that map names to SCSI and parallel device objects. Each test attaches small
 * fake devices, looks them up by name and compares the shared pointer that comes back. The tables
 * outlive a single test, so the fixture empties them afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/parallel_backend.h"
#include "platform/scsi_backend.h"

namespace luma::devices {
namespace {

// The target number can be read back through Address(), which shows that an object still answers
// after it was detached.
class FixedScsiDevice : public ScsiDeviceBackend {
  public:
    explicit FixedScsiDevice(std::uint8_t target) : target_(target) {}
    ScsiAddress Address() const override { return ScsiAddress{0, 0, target_, 0}; }
    ScsiAdapterCapabilities Capabilities() const override { return {}; }
    ScsiOutcome Execute(std::span<const std::uint8_t>, ScsiDataDirection,
                        std::span<std::uint8_t>) override {
        return {};
    }

  private:
    std::uint8_t target_;
};

class SilentParallelDevice : public ParallelDeviceBackend {
  public:
    std::size_t Write(std::span<const std::uint8_t> data) override { return data.size(); }
    std::size_t Read(std::span<std::uint8_t>) override { return 0; }
    std::optional<std::vector<std::uint8_t>> DeviceId() override { return std::nullopt; }
    std::optional<Ieee1284Modes> Negotiate(Ieee1284Modes) override { return std::nullopt; }
};

class DeviceRegistryTest : public ::testing::Test {
  protected:
    void TearDown() override {
        // Both tables are emptied whichever one the test used, or a leftover name could be found
        // by the next test in the same process.
        DetachAllScsiDevices();
        DetachAllParallelDevices();
    }
};

TEST_F(DeviceRegistryTest, ScsiNamesIgnoreAsciiCaseAndLaterAttachReplaces) {
    auto first = std::make_shared<FixedScsiDevice>(1);
    auto second = std::make_shared<FixedScsiDevice>(2);
    AttachScsiDevice(u"\\\\.\\Scanner0", first);
    EXPECT_EQ(FindScsiDevice(u"\\\\.\\SCANNER0"), first);
    AttachScsiDevice(u"\\\\.\\scanner0", second);
    EXPECT_EQ(FindScsiDevice(u"\\\\.\\Scanner0"), second);
    // Attaching under another spelling replaces the entry instead of adding one, and the list
    // shows the spelling used last.
    ASSERT_EQ(ScsiDeviceNames().size(), 1u);
    EXPECT_EQ(ScsiDeviceNames()[0], u"\\\\.\\scanner0");
    EXPECT_EQ(FindScsiDevice(u"\\\\.\\Scanner1"), nullptr);
}

TEST_F(DeviceRegistryTest, DetachedScsiDeviceIsGoneButHeldReferenceStaysUsable) {
    auto device = std::make_shared<FixedScsiDevice>(4);
    AttachScsiDevice(u"LPT1:", device);
    // A further owner of the object: detaching drops the table's reference and leaves this one
    // alone.
    std::shared_ptr<ScsiDeviceBackend> held = FindScsiDevice(u"lpt1:");
    EXPECT_TRUE(DetachScsiDevice(u"LPT1:"));
    // The name is already gone, so a second detach reports false.
    EXPECT_FALSE(DetachScsiDevice(u"LPT1:"));
    EXPECT_EQ(FindScsiDevice(u"LPT1:"), nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Address().targetId, 4);
}

TEST_F(DeviceRegistryTest, ParallelPortsAreSeparateFromScsiNames) {
    auto printer = std::make_shared<SilentParallelDevice>();
    AttachParallelDevice(u"USB001", printer);
    EXPECT_EQ(FindParallelDevice(u"usb001"), printer);
    // The same name in the other table finds nothing.
    EXPECT_EQ(FindScsiDevice(u"USB001"), nullptr);
    EXPECT_EQ(FindParallelDevice(u"USB002"), nullptr);
    EXPECT_TRUE(DetachParallelDevice(u"USB001"));
    EXPECT_TRUE(ParallelDevicePortNames().empty());
}

}  // namespace
}  // namespace luma::devices
