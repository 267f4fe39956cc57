/*
 * Exercises device discovery, capability queries and the SCSI commands against fake devices held
 * in memory. The usual path is to attach a device at an address, run discovery, fill a transport
 * for that address and issue one command. The result is then read from two sides: the transport
 * keeps the limits and error class, and the fake device records the command blocks and data that
 * reached it. A test that needs special replies installs a handler on the device, and the
 * simulated tick count shows whether a command waited.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>

#include "monitor_fixture.h"
#include "platform/clock.h"
#include "platform/registry.h"
#include "portmon/device_list.h"
#include "portmon/printer_identity.h"
#include "portmon/scsi_commands.h"
#include "portmon/scsi_transport.h"

namespace luma::portmon::testing {
namespace {

class TransportTest : public MonitorTest {};

// Addresses a device directly instead of through SelectNextDevice, so the capability query has to
// be made here. Without it the transport would lack the transfer limit and alignment mask the
// commands work with. The query may find nothing: for an absent device maxTransfer is 0.
ScsiTransport At(std::int16_t port, std::int16_t path, std::int16_t target) {
    ScsiTransport transport;
    transport.portNumber = port;
    transport.pathId = path;
    transport.targetId = target;
    QueryCapabilities(transport);
    return transport;
}

// LPT2: and Scanner0 lead to the same address, 1:0:4, so three names give two entries. The entry
// keeps its place in the list and ends up with the scanner name.
TEST_F(TransportTest, DeviceUnderBothFamiliesKeepsItsScannerName) {
    Attach(u"LPT1:", 0, 0, 1);
    Attach(u"LPT2:", 1, 0, 4);
    Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    ASSERT_EQ(DeviceList().size(), 2u);
    EXPECT_EQ(DeviceList()[0].name, u"LPT1:");
    EXPECT_EQ(DeviceList()[1].name, u"\\\\.\\Scanner0");
    EXPECT_EQ(DeviceList()[1].targetId, 4);
}

// Names are probed by rising number and each family stops on its own. The missing LPT2: hides
// LPT3:, and the missing Scanner0 hides Scanner1, although both hidden devices are attached.
TEST_F(TransportTest, FamilyProbeEndsAtTheFirstMissingName) {
    Attach(u"LPT1:", 0, 0, 1);
    Attach(u"LPT3:", 0, 0, 3);            // behind the gap at LPT2:
    Attach(u"\\\\.\\Scanner1", 0, 0, 5);  // behind the gap at Scanner0
    DiscoverDevices();
    ASSERT_EQ(DeviceList().size(), 1u);
    EXPECT_EQ(DeviceList()[0].name, u"LPT1:");
}

// The key places the port above the path and the path above the target, so these addresses give
// 0x00004, 0x00100 and 0x10002. They are attached in a different order to show that the key
// decides, not the name or the order of discovery.
TEST_F(TransportTest, SelectNextDeviceVisitsAddressesInKeyOrder) {
    Attach(u"\\\\.\\Scanner0", 0, 0, 4);
    Attach(u"\\\\.\\Scanner1", 1, 0, 2);
    Attach(u"\\\\.\\Scanner2", 0, 1, 0);
    DiscoverDevices();
    ScsiTransport transport;
    transport.SelectNoDevice();
    const std::int32_t expected[] = {ScsiAddressKey(0, 0, 4), ScsiAddressKey(0, 1, 0),
                                     ScsiAddressKey(1, 0, 2)};
    for (std::int32_t key : expected) {
        ASSERT_TRUE(SelectNextDevice(transport));
        EXPECT_EQ(transport.AddressKey(), key);
        // No capability query is made by the test, so a filled limit shows that selection makes
        // it.
        EXPECT_EQ(transport.maxTransfer, 32768);
    }
    // Running out of devices also rewinds the address to 0:0 with target -1, rather than leaving
    // the last device selected.
    EXPECT_FALSE(SelectNextDevice(transport));
    EXPECT_EQ(transport.portNumber, 0);
    EXPECT_EQ(transport.pathId, 0);
    EXPECT_EQ(transport.targetId, -1);
}

// The search has an exclusive upper bound at key 0xF0F08. Address 15:15:7 gives 0xF0F07 and is the
// last one inside it; 15:15:8 is the bound itself, and port 200 gives 0xC80000, far above it.
TEST_F(TransportTest, AddressesFromPort15Path15Target8OnAreNeverSelected) {
    Attach(u"\\\\.\\Scanner0", 15, 15, 8);
    Attach(u"\\\\.\\Scanner1", 15, 15, 7);
    Attach(u"\\\\.\\Scanner2", 200, 0, 0);
    DiscoverDevices();
    ScsiTransport transport;
    transport.SelectNoDevice();
    ASSERT_TRUE(SelectNextDevice(transport));
    EXPECT_EQ(transport.AddressKey(), 0xF0F07);
    EXPECT_FALSE(SelectNextDevice(transport));
}

struct CapabilityCase {
    std::uint32_t maximumTransferLength;
    std::uint32_t maximumPhysicalPages;
    // Expected result, in bytes, after both limits and the cap are applied.
    std::int32_t maxTransfer;
};

class CapabilityTest : public TransportTest,
                       public ::testing::WithParamInterface<CapabilityCase> {};

// A page counts as 4096 bytes. With 4 pages the limit is 4 * 4096 = 16384, below both the 65536
// byte length and the cap; with 16 pages it is 65536, and the cap brings it down to 32768.
TEST_P(CapabilityTest, TransferLimitIsTheSmallerLimitCappedAt32768) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    device->capabilities = {GetParam().maximumTransferLength, GetParam().maximumPhysicalPages, 0};
    DiscoverDevices();
    EXPECT_EQ(At(1, 0, 4).maxTransfer, GetParam().maxTransfer);
}

// The 10000 case shows that the length is not rounded to whole pages. The last case has values
// that would turn negative as signed 32-bit numbers, yet must still end at the cap.
INSTANTIATE_TEST_SUITE_P(Examples, CapabilityTest,
                         ::testing::Values(CapabilityCase{65536, 17, 32768},
                                           CapabilityCase{65536, 16, 32768},
                                           CapabilityCase{65536, 4, 16384},
                                           CapabilityCase{10000, 17, 10000},
                                           CapabilityCase{0xFFFFFFFFu, 0xFFFFFFFFu, 32768}));

// Querying an absent address is not an error by itself; it leaves a limit of 0, and the failure
// shows up as NoDevice with the first command.
TEST_F(TransportTest, MissingDeviceHasNoTransferAndEveryCommandFailsWithNoDevice) {
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_EQ(transport.maxTransfer, 0);
    EXPECT_FALSE(TestUnitReady(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::NoDevice);
}

// The stored value wins even above the normal cap: 131072 is four times 32768. A key without the
// value leaves the queried limit as it was.
TEST_F(TransportTest, RegistryOverrideReplacesTheLimitWithoutTheCap) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    registry::Registry::Instance().SetDword(PortKey(u"LUMETRA(1:0:4)"), u"MaxTransferLength",
                                            131072);
    ScsiTransport transport = At(1, 0, 4);
    // The override is looked up under this path, so it must be set before the load.
    transport.registryPath = PortKey(u"LUMETRA(1:0:4)");
    LoadMaxTransferOverride(transport);
    EXPECT_EQ(transport.maxTransfer, 131072);

    ScsiTransport untouched = At(1, 0, 4);
    untouched.registryPath = PortKey(u"LUMETRA(9:9:9)");
    LoadMaxTransferOverride(untouched);
    EXPECT_EQ(untouched.maxTransfer, 32768);
}

// Reads the request as raw bytes, because the pass-through interface depends on offsets and not on
// field names. A change in field size or packing fails here even if the code still compiles.
TEST_F(TransportTest, RequestBlockKeepsItsLayoutAndTheBufferTravelsBesideIt) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    std::uint8_t page[48] = {};
    transport.data = page;
    transport.dataLength = sizeof page;
    ASSERT_TRUE(ModeSelect(transport));
    const auto* block = reinterpret_cast<const std::uint8_t*>(transport.request.get());
    // Copying the bytes avoids reading an integer through a pointer of another type.
    auto u32 = [block](int at) {
        std::uint32_t v;
        std::memcpy(&v, block + at, 4);
        return v;
    };
    EXPECT_EQ(block[0] | block[1] << 8, 44);
    EXPECT_EQ(block[3], 0);  // path
    EXPECT_EQ(block[4], 4);  // target
    EXPECT_EQ(block[6], 6);
    EXPECT_EQ(block[7], 16);
    EXPECT_EQ(block[8], 0);  // data out
    EXPECT_EQ(u32(12), 48u);
    EXPECT_EQ(u32(16), 5000u);
    // The buffer field inside the block stays 0; the 48 bytes reach the device as separate data,
    // checked at the end.
    EXPECT_EQ(u32(20), 0u);
    // Sense data starts at offset 48, past the 44 byte header.
    EXPECT_EQ(u32(24), 48u);
    // The command block starts at offset 28, so its length byte, number 4, lies at offset 32.
    EXPECT_EQ(block[28], 0x15);
    EXPECT_EQ(block[32], 48);
    ASSERT_EQ(device->commands.size(), 1u);
    EXPECT_EQ(device->commands[0].data.size(), 48u);
}

// Sense key 6 is UNIT ATTENTION. Two of them cost two repeats, giving three executions, and the
// unchanged tick count proves that no wait lies between them. When the condition never clears, the
// command gives up after one execution and eight repeats, nine in all.
TEST_F(TransportTest, UnitAttentionIsRepeatedAtOnceAndBounded) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    int attentions = 2;
    device->onCommand = [&](const RecordedCommand&,
                            std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        if (attentions-- > 0) return FakeScsiDevice::Check(6, 0x2900);
        // An empty result leaves the reply to the fake device's normal behaviour.
        return std::nullopt;
    };
    ScsiTransport transport = At(1, 0, 4);
    const DWORD before = GetTickCount();
    ASSERT_TRUE(StartPrint(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::Ok);
    EXPECT_EQ(device->Count(0x10), 3u);
    EXPECT_EQ(GetTickCount(), before);

    attentions = 1000;
    // Drops the three earlier executions so that the next count starts from zero.
    device->commands.clear();
    // The return value says that the command got through to the device; the device's complaint is
    // found in the error class and sense data.
    ASSERT_TRUE(StartPrint(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::CheckCondition);
    EXPECT_EQ(transport.SenseKey(), 6);
    EXPECT_EQ(device->Count(0x10), 9u);
}

// The repeat is classified by its own outcome: a pass-through that fails
// after a UNIT ATTENTION is not the earlier CHECK CONDITION again.
TEST_F(TransportTest, UnitAttentionRepeatThatFailsIsClassifiedAfresh) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    int calls = 0;
    device->onCommand = [&](const RecordedCommand&,
                            std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        if (calls++ == 0) return FakeScsiDevice::Check(6, 0x2900);
        devices::ScsiOutcome outcome;
        outcome.platformError = ERROR_NOT_READY;
        return outcome;
    };
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_FALSE(StartPrint(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::NotReady);
    // A failed pass-through ends the repeats, so the handler is called just twice.
    EXPECT_EQ(device->Count(0x10), 2u);
    // The status of the first CHECK CONDITION must not linger in the reused request block.
    EXPECT_EQ(transport.request->Header.ScsiStatus, 0);
}

// Sense key 2 is not UNIT ATTENTION, so the command runs once, and its sense code stays readable
// although the call returns true.
TEST_F(TransportTest, CheckConditionKeepsTheSenseCode) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    device->onCommand = [](const RecordedCommand&,
                           std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        return FakeScsiDevice::Check(2, 0x9202);
    };
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_TRUE(EndSetup(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::CheckCondition);
    EXPECT_EQ(transport.SenseCode(), 0x9202);
    EXPECT_EQ(device->Count(0x19), 1u);
}

// Covers both ways to fail. A platform error makes the call return false, and its code decides
// between NotReady and Failed. A busy status comes from the device itself, so the call returns
// true and NotReady stands in the error class.
TEST_F(TransportTest, PlatformErrorsClassifyAsNotReadyOrFailed) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    DWORD error = ERROR_NOT_READY;
    // The handler captures the error by reference, so assigning a new code changes the next reply
    // without installing it again.
    device->onCommand = [&](const RecordedCommand&,
                            std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        devices::ScsiOutcome outcome;
        outcome.platformError = error;
        return outcome;
    };
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_FALSE(EndSetup(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::NotReady);
    error = ERROR_DEVICE_NOT_CONNECTED;
    EXPECT_FALSE(EndSetup(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::NotReady);
    error = ERROR_GEN_FAILURE;
    EXPECT_FALSE(EndSetup(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::Failed);
    device->onCommand = [](const RecordedCommand&,
                           std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        devices::ScsiOutcome outcome;
        outcome.scsiStatus = devices::kScsiStatusBusy;
        return outcome;
    };
    EXPECT_TRUE(EndSetup(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::NotReady);
}

// The device disappears after its limits were read, so the command ends in Failed, whereas a
// device absent from the start gives NoDevice. Nothing is recorded because the command never
// reaches it.
TEST_F(TransportTest, VanishedDeviceFailsTheOpenForTheCommand) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    device->present = false;
    EXPECT_FALSE(EndSetup(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::Failed);
    EXPECT_TRUE(device->commands.empty());
}

// A settled read repeats until two answers in a row agree. Here neighbouring answers always
// differ, so the bound of ten repeats ends it and the last answer stands.
TEST_F(TransportTest, SettledReadOfAnAlternatingPrinterStopsAfterElevenExecutions) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    int n = 0;
    device->onCommand = [&](const RecordedCommand& c,
                            std::span<std::uint8_t>) -> std::optional<devices::ScsiOutcome> {
        if (c.Opcode() != 0x00) return std::nullopt;
        // Even calls succeed and odd ones fail, starting with a success at index 0.
        if (n++ % 2) return FakeScsiDevice::Check(2, 0x9202);
        return devices::ScsiOutcome{};
    };
    ScsiTransport transport = At(1, 0, 4);
    const DWORD before = GetTickCount();
    EXPECT_TRUE(TestUnitReady(transport));
    EXPECT_EQ(device->Count(0x00), 11u);
    EXPECT_EQ(transport.error, ScsiErrorClass::Ok);  // the 11th answer (index 10) is GOOD
    // One wait of 50 ms precedes each of the ten repeats, 500 ms in total.
    EXPECT_EQ(GetTickCount() - before, 10u * 50u);
}

// A single answer is never enough: the second confirms the first, so a steady device sees two
// executions.
TEST_F(TransportTest, SettledReadStopsAtTheFirstAgreeingRepeat) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_TRUE(TestUnitReady(transport));
    EXPECT_EQ(device->Count(0x00), 2u);
}

// Replies are compared by content as well as outcome. The first says busy and the second does not,
// so a third is needed to agree with the second.
TEST_F(TransportTest, SettledModeSenseComparesTheData) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    device->busyModeSenses = 1;  // the first reply differs from the second
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_TRUE(CheckReady(transport));
    EXPECT_EQ(device->Count(0x1A), 3u);
    EXPECT_EQ(transport.error, ScsiErrorClass::Ok);
    auto sense = device->Of(0x1A)[0].cdb;
    // Asks for page 0x20 without block descriptors, with room for 48 bytes.
    EXPECT_EQ(sense, (std::vector<std::uint8_t>{0x1A, 0x08, 0x20, 0x00, 48, 0x00}));
}

// Busy replies that agree with each other do settle, so the call returns true and the page decides
// the class. TEST UNIT READY is not sent once the page says busy.
TEST_F(TransportTest, BusyBitOfThePageIsNotReady) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    device->busyModeSenses = 1000;
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_TRUE(CheckReady(transport));
    EXPECT_EQ(transport.error, ScsiErrorClass::NotReady);
    EXPECT_EQ(device->Count(0x00), 0u);
}

// 4320000 is 0x0041EB00, so the field holds 00 41 EB 00; reading it in the other order gives a
// different number. An absent device yields -1, which cannot be mistaken for an amount of memory.
TEST_F(TransportTest, FreeMemoryIsBigEndianBytes8To11) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    device->freeMemory = 4320000;
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_EQ(ReadFreeMemory(transport), 4320000);
    ScsiTransport none = At(2, 0, 4);
    EXPECT_EQ(ReadFreeMemory(none), -1);
}

// The horizontal arguments are a start and an end: 1900 - 100 = 1800, sent as 07 08. With 17 rows
// (00 11) and one byte per dot that makes 1800 * 17 = 30600 bytes, a length WriteImage works out
// without dataLength being set.
TEST_F(TransportTest, WriteImageCommandBlockExample) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    std::vector<std::uint8_t> rows(30600, 7);
    transport.data = rows.data();
    ASSERT_TRUE(WriteImage(transport, 100, 0, 1900, 17));
    ASSERT_EQ(device->commands.size(), 1u);
    EXPECT_EQ(device->commands[0].cdb,
              (std::vector<std::uint8_t>{0xC0, 0x00, 0x00, 0x64, 0x07, 0x08, 0x00, 0x00, 0x00, 0x11,
                                         0x00, 0x00}));
    EXPECT_EQ(device->commands[0].data.size(), 30600u);
}

// Pins the byte positions of the short commands. The table length 256 is sent as 01 00 in bytes 3
// and 4, the sharpness length 14 in byte 6, and the caller's selector in byte 2 of both.
TEST_F(TransportTest, FixedCommandBlocks) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DiscoverDevices();
    ScsiTransport transport = At(1, 0, 4);
    std::uint8_t table[256] = {};
    std::uint8_t block[14] = {};
    transport.data = table;
    transport.dataLength = 256;
    WriteLookupTable(transport, 2);
    transport.data = block;
    transport.dataLength = 14;
    WriteSharpnessBlock(transport, 5);
    StartPrint(transport);
    EndSetup(transport);
    ASSERT_EQ(device->commands.size(), 4u);
    EXPECT_EQ(device->commands[0].cdb, (std::vector<std::uint8_t>{0x11, 0, 2, 1, 0, 0}));
    EXPECT_EQ(device->commands[1].cdb,
              (std::vector<std::uint8_t>{0xC2, 0, 5, 0, 0, 0, 14, 0, 0, 0, 0, 0}));
    EXPECT_EQ(device->commands[2].cdb, (std::vector<std::uint8_t>{0x10, 0, 0, 0, 0, 0}));
    EXPECT_EQ(device->commands[3].cdb, (std::vector<std::uint8_t>{0x19, 0, 0, 0, 0, 0}));
}

// Mask 7 demands addresses that are multiples of 8. The reply must still arrive in the transport's
// result when it passes through such a buffer.
TEST_F(TransportTest, AlignedBufferCarriesDataBothWays) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    device->capabilities.alignmentMask = 7;
    DiscoverDevices();
    device->onCommand = [](const RecordedCommand&,
                           std::span<std::uint8_t> data) -> std::optional<devices::ScsiOutcome> {
        // Checked inside the handler because the buffer is visible only while the command runs.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(data.data()) % 8, 0u);
        return std::nullopt;
    };
    ScsiTransport transport = At(1, 0, 4);
    EXPECT_EQ(transport.alignmentMask, 7u);
    EXPECT_EQ(ReadFreeMemory(transport), 32 * 1024 * 1024);
}

// A source page the process may read but not write, as a mapped job file or
// a library's table resource is.
class ReadOnlyPage {
  public:
    // The page is filled while still writable and protected afterwards; the other order would
    // fault. If mapping fails the pointer stays null, which the user of the class must check.
    explicit ReadOnlyPage(std::uint8_t fill) {
        void* page =
            mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED) return;
        std::memset(page, fill, kSize);
        mprotect(page, kSize, PROT_READ);
        bytes_ = static_cast<std::uint8_t*>(page);
    }
    ~ReadOnlyPage() {
        if (bytes_) munmap(bytes_, kSize);
    }
    // A copy would unmap the same page a second time.
    ReadOnlyPage(const ReadOnlyPage&) = delete;
    ReadOnlyPage& operator=(const ReadOnlyPage&) = delete;
    // The pointer is not const so that it fits the transport's data field, but writing through it
    // faults.
    std::uint8_t* data() const { return bytes_; }
    static constexpr std::size_t kSize = 4096;

  private:
    std::uint8_t* bytes_ = nullptr;
};

class AlignedOutTest : public TransportTest, public ::testing::WithParamInterface<std::uint32_t> {};

// The device overwrites its buffer with 0xEE. If that reached the source page, directly or by
// copying back, the test would crash instead of failing an expectation.
TEST_P(AlignedOutTest, DataOutFromAReadOnlySourceIsSentAndNeverWrittenBack) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    device->capabilities.alignmentMask = GetParam();
    DiscoverDevices();
    // A device that uses its data buffer as scratch space after reading it.
    device->onCommand = [](const RecordedCommand& c,
                           std::span<std::uint8_t> data) -> std::optional<devices::ScsiOutcome> {
        if (c.direction == devices::ScsiDataDirection::Out)
            std::fill(data.begin(), data.end(), 0xEE);
        return std::nullopt;
    };
    ScsiTransport transport = At(1, 0, 4);
    ASSERT_EQ(transport.alignmentMask, GetParam());
    ReadOnlyPage table(0x5A);
    ASSERT_TRUE(table.data());
    transport.data = table.data();
    transport.dataLength = 256;
    ASSERT_TRUE(WriteLookupTable(transport, 0));
    EXPECT_EQ(transport.error, ScsiErrorClass::Ok);
    ASSERT_EQ(device->commands.size(), 1u);
    EXPECT_EQ(device->commands[0].data, std::vector<std::uint8_t>(256, 0x5A));

    // This source is writable, so a copy back would not fault; it would show as 0xEE in place of
    // 0x33.
    std::vector<std::uint8_t> page(48, 0x33);
    transport.data = page.data();
    transport.dataLength = 48;
    ASSERT_TRUE(ModeSelect(transport));
    EXPECT_EQ(page, std::vector<std::uint8_t>(48, 0x33));
}

// The masks stand for alignment to 2, 4 and 8 bytes.
INSTANTIATE_TEST_SUITE_P(Masks, AlignedOutTest, ::testing::Values(1u, 3u, 7u));

struct IdentityCase {
    std::string vendor;
    std::string product;
    bool accepted;
};

class IdentityTest : public TransportTest, public ::testing::WithParamInterface<IdentityCase> {};

// Vendor and product are fixed fields of 8 and 16 characters, padded with spaces, and all 24 must
// match.
TEST_P(IdentityTest, OnlyTheExactIdentityOfString16IsAccepted) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 4, GetParam().vendor, GetParam().product);
    DiscoverDevices();
    ScsiTransport transport;
    transport.SelectNoDevice();
    EXPECT_EQ(IdentifyNextPrinter(transport), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_EQ(std::memcmp(transport.header.data(), "VELDR   LUMETRA         ", 24), 0);
        // The eight bytes after the identity must read as zero.
        for (int i = 24; i < 32; ++i) EXPECT_EQ(transport.header[i], 0);
    }
}

// The rejected cases alter the vendor's padding, the very last product character, the letter case,
// and finally everything.
INSTANTIATE_TEST_SUITE_P(Identities, IdentityTest,
                         ::testing::Values(IdentityCase{"VELDR   ", "LUMETRA         ", true},
                                           IdentityCase{"VELDRX  ", "LUMETRA         ", false},
                                           IdentityCase{"VELDR   ", "LUMETRA        X", false},
                                           IdentityCase{"veldr   ", "LUMETRA         ", false},
                                           IdentityCase{"OTHER   ", "PRINTER         ", false}));

}  // namespace
}  // namespace luma::portmon::testing
