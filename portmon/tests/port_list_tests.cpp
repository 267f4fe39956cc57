/*
 * Drives the port monitor's entry points against a registry and SCSI devices that the test
 * controls. Initialize passes kMonitorKey to InitializeMonitor, which turns each matching attached
 * printer into an entry of PortList() and a subkey holding its address, so printers are attached
 * before that call. EnumPorts reports the subkeys instead, and can therefore name ports that have
 * no printer behind them. DeletePort weighs both sources: a port in the list is refused, a subkey
 * without one is removed, and a held Ctrl key turns the call into removal of the whole monitor.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "monitor_fixture.h"
#include "platform/error.h"
#include "platform/keyboard.h"
#include "platform/registry.h"
#include "portmon/monitor_entry.h"
#include "portmon/port_subkeys.h"

namespace luma::portmon::testing {
namespace {

class PortListTest : public MonitorTest {
  protected:
    // InitializeMonitor takes a mutable string, so the constant is copied first. The copy dies
    // when this helper returns, and the tests go on using the monitor afterwards, so the name is
    // needed for the duration of the call only.
    LPMONITOREX Initialize() {
        std::u16string key = kMonitorKey;
        return InitializeMonitor(key.data());
    }
    registry::Registry& Reg() { return registry::Registry::Instance(); }
};

// The null slots matter as much as the filled ones: adding one of these functions to the table
// changes what the caller sees as supported, and has to be reflected here.
TEST_F(PortListTest, TableHasTheMonitorSlotsAndTheOthersAbsent) {
    LPMONITOREX table = Initialize();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->dwMonitorSize, sizeof(MONITOR));
    const MONITOR& m = table->Monitor;
    EXPECT_NE(m.pfnEnumPorts, nullptr);
    EXPECT_NE(m.pfnOpenPort, nullptr);
    EXPECT_EQ(m.pfnOpenPortEx, nullptr);
    EXPECT_NE(m.pfnStartDocPort, nullptr);
    EXPECT_NE(m.pfnWritePort, nullptr);
    EXPECT_NE(m.pfnReadPort, nullptr);
    EXPECT_NE(m.pfnEndDocPort, nullptr);
    EXPECT_NE(m.pfnClosePort, nullptr);
    EXPECT_NE(m.pfnAddPort, nullptr);
    EXPECT_NE(m.pfnAddPortEx, nullptr);
    EXPECT_NE(m.pfnConfigurePort, nullptr);
    EXPECT_NE(m.pfnDeletePort, nullptr);
    EXPECT_EQ(m.pfnGetPrinterDataFromPort, nullptr);
    EXPECT_EQ(m.pfnSetPortTimeOuts, nullptr);
    EXPECT_EQ(m.pfnXcvOpenPort, nullptr);
    EXPECT_EQ(m.pfnXcvDataPort, nullptr);
    EXPECT_EQ(m.pfnXcvClosePort, nullptr);
    EXPECT_TRUE(Reg().KeyExists(kMonitorKey));
}

// The printer at target 5 is attached first, yet target 4 comes first in the list, so callers
// cannot rely on the order of attachment.
TEST_F(PortListTest, TwoPrintersGetNamedPortsAndSubkeys) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 5);
    Attach(u"\\\\.\\Scanner1", 1, 0, 4);
    Initialize();
    ASSERT_EQ(PortList().size(), 2u);
    EXPECT_EQ(PortList()[0].Name(), u"LUMETRA(1:0:4)");
    EXPECT_EQ(PortList()[1].Name(), u"LUMETRA(1:0:5)");
    for (int target : {4, 5}) {
        const std::u16string key = PortKey(target == 4 ? u"LUMETRA(1:0:4)" : u"LUMETRA(1:0:5)");
        EXPECT_EQ(Reg().GetDword(key, u"Port"), 1u);
        EXPECT_EQ(Reg().GetDword(key, u"Bus"), 0u);
        EXPECT_EQ(Reg().GetDword(key, u"SCSI"), static_cast<DWORD>(target));
        auto product = Reg().GetValue(key, u"ProductName");
        ASSERT_TRUE(product);
        EXPECT_EQ(product->type, REG_SZ);
        // The registry value keeps the 16-character product field with its padding: 16 characters
        // and a terminating null, 2 bytes each, give 34 bytes. Only the port name has the blanks
        // cut off.
        ASSERT_EQ(product->data.size(), 34u);
        EXPECT_EQ(Reg().GetString(key, u"ProductName"), u"LUMETRA         ");
    }
}

TEST_F(PortListTest, SecondRefreshAddsAndWritesNothing) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    Initialize();
    // 77 differs from the real port number 1, so a refresh that wrote the subkey again would put 1
    // back and be noticed.
    Reg().SetDword(PortKey(u"LUMETRA(1:0:4)"), u"Port", 77);
    // AddPort and AddPortEx both end in a refresh of the list and succeed even when it finds
    // nothing new. Neither needs a name or a window here.
    ASSERT_TRUE(AddPort(nullptr, nullptr, nullptr));
    ASSERT_TRUE(AddPortEx(nullptr, 1, nullptr, nullptr));
    EXPECT_EQ(PortList().size(), 1u);
    EXPECT_EQ(Reg().GetDword(PortKey(u"LUMETRA(1:0:4)"), u"Port"), 77u);
}

// The first device answers with another vendor and product, padded to 8 and 16 characters. It must
// be skipped without stopping the scan, since the printer behind it still gets its port.
TEST_F(PortListTest, OtherDevicesGetNoPort) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 3, "OTHER   ", "SCANNER         ");
    Attach(u"\\\\.\\Scanner1", 1, 0, 4);
    Initialize();
    ASSERT_EQ(PortList().size(), 1u);
    EXPECT_EQ(PortList()[0].Name(), u"LUMETRA(1:0:4)");
}

// The product field has a fixed length and no terminating null. The blank inside "A B" has to
// stay, and a field filled with 16 letters has to be read to its last byte and no further.
TEST_F(PortListTest, PortNameDropsOnlyTrailingBlanks) {
    const std::uint8_t product[16] = {'A', ' ', 'B', ' ', ' ', ' ', ' ', ' ',
                                      ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    EXPECT_EQ(FormatPortName(product, 0, 0, 1), u"A B(0:0:1)");
    const std::uint8_t full[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                   'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    EXPECT_EQ(FormatPortName(full, 15, 7, 12), u"ABCDEFGHIJKLMNOP(15:7:12)");
}

// Each name has 8 characters and a null, 18 bytes. At level 2 a port adds the monitor name and
// description, (32 + 4) * 2 = 72 bytes, two nulls of 2 bytes and a 20-byte record: 2 * 18 + 2 *
// (72 + 4 + 20) = 228.
TEST_F(PortListTest, NeededSizeOfTheWorkedExampleWithThe32BitRecords) {
    const std::vector<std::u16string> ports = {u"A(0:0:1)", u"B(0:0:2)"};
    // 32-bit records: PORT_INFO_2 20 bytes, PORT_INFO_1 4 bytes.
    EXPECT_EQ(EnumPortsNeeded(ports, 2, 32, 4, 20), 228u);
    // Level 1 carries the name alone, so the lengths 32 and 4 must not count: 36 + 8 = 44 bytes.
    EXPECT_EQ(EnumPortsNeeded(ports, 1, 32, 4, 4), 2u * 18u + 2u * 4u);
}

// Seeds two port subkeys and attaches no printer, so whatever EnumPorts returns in these tests was
// read from the registry.
class EnumPortsTest : public PortListTest {
  protected:
    void SetUp() override {
        PortListTest::SetUp();
        Reg().SetDword(PortKey(u"A(0:0:1)"), u"Port", 0);
        Reg().SetDword(PortKey(u"B(0:0:2)"), u"Port", 0);
        Initialize();
    }
};

TEST_F(EnumPortsTest, Level2FillsRecordsAndPacksStringsFromTheEnd) {
    // The record size depends on the pointer size. With 8-byte pointers a PORT_INFO_2W takes 32
    // bytes and the total is 36 + 2 * (72 + 32 + 4) = 252.
    const DWORD size = 2 * 18 + 2 * ((32 + 4) * 2 + static_cast<DWORD>(sizeof(PORT_INFO_2W)) + 4);
    // The ten extra bytes are a guard area filled with 0xEE. EnumPorts is told only about the
    // first size bytes, so a change at buffer[size] means it wrote past the end.
    std::vector<std::uint8_t> buffer(size + 10, 0xEE);
    DWORD needed = 0, returned = 0;
    // One byte short fails with the size needed.
    EXPECT_FALSE(EnumPorts(nullptr, 2, buffer.data(), size - 1, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The caller learns from this value how large a buffer to bring to its second call, so it must
    // be set on failure too, and must equal what a successful call reports.
    EXPECT_EQ(needed, size);
    EXPECT_EQ(returned, 0u);

    ASSERT_TRUE(EnumPorts(nullptr, 2, buffer.data(), size, &needed, &returned));
    EXPECT_EQ(needed, size);
    ASSERT_EQ(returned, 2u);
    const auto* records = reinterpret_cast<const PORT_INFO_2W*>(buffer.data());
    EXPECT_EQ(std::u16string(records[0].pPortName), u"A(0:0:1)");
    EXPECT_EQ(std::u16string(records[1].pPortName), u"B(0:0:2)");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(std::u16string(records[i].pMonitorName), u"VELDRAN LUMET SCSI Print Monitor");
        EXPECT_EQ(std::u16string(records[i].pDescription), u"SCSI");
        EXPECT_EQ(records[i].fPortType, PORT_TYPE_WRITE);
        EXPECT_EQ(records[i].Reserved, 0u);
        // Port name, monitor name, description, each below the previous.
        EXPECT_LT(records[i].pMonitorName, records[i].pPortName);
        EXPECT_LT(records[i].pDescription, records[i].pMonitorName);
    }
    // The first port's name ends exactly at the end of the buffer, and the
    // strings meet the records without a gap.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(records[0].pPortName) + 18,
              buffer.data() + size);
    // With 8-byte pointers the two records end at byte 64, and the strings fill the other 188
    // bytes: 2 * (18 + 66 + 10). A gap or an overlap would mean that the size calculation and the
    // packing disagree.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(records[1].pDescription),
              buffer.data() + 2 * sizeof(PORT_INFO_2W));
    EXPECT_EQ(buffer[size], 0xEE);
}

TEST_F(EnumPortsTest, Level1ListsTheNames) {
    std::vector<std::uint8_t> buffer(256);
    DWORD needed = 0, returned = 0;
    ASSERT_TRUE(EnumPorts(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                          &returned));
    EXPECT_EQ(needed, 2 * 18 + 2 * sizeof(PORT_INFO_1W));
    ASSERT_EQ(returned, 2u);
    const auto* records = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    EXPECT_EQ(std::u16string(records[1].pName), u"B(0:0:2)");
}

// The subkeys are added after Initialize and are still listed, so EnumPorts reads the registry at
// each call and does not rely on what start-up found.
TEST_F(EnumPortsTest, NamesOf64CharactersAndMoreAreListedWithTheOthers) {
    // 1 + 69 + 7 = 77 characters. The leading "0" sorts it ahead of the other names, so a read
    // that stopped at the first long name would lose A and B as well.
    const std::u16string longName = u"0" + std::u16string(69, u'L') + u"(0:0:3)";
    // 255 characters is the longest name a registry key can have, which makes this the upper limit
    // for the name buffer.
    const std::u16string longest(255, u'Z');
    Reg().SetDword(PortKey(longName), u"Port", 0);
    Reg().SetDword(PortKey(longest), u"Port", 0);
    const std::vector<std::u16string> expected = {longName, u"A(0:0:1)", u"B(0:0:2)", longest};
    std::vector<std::uint8_t> buffer(4096);
    DWORD needed = 0, returned = 0;
    ASSERT_TRUE(EnumPorts(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                          &returned));
    EXPECT_EQ(needed, EnumPortsNeeded(expected, 1, 0, 0, sizeof(PORT_INFO_1W)));
    ASSERT_EQ(returned, expected.size());
    const auto* records = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(std::u16string(records[i].pName), expected[i]);
}

// An error that no further index can clear ends the enumeration.
TEST_F(EnumPortsTest, AKeyDeletedWhileOpenEndsTheEnumerationWithItsError) {
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMonitorKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    // Shows that the open handle works and sees both ports, so the empty result further down can
    // only come from the deletion.
    EXPECT_EQ(ReadPortSubkeys(key).names.size(), 2u);
    Reg().DeleteTree(kMonitorKey);
    const PortSubkeys read = ReadPortSubkeys(key);
    EXPECT_EQ(read.error, static_cast<LONG>(ERROR_KEY_DELETED));
    EXPECT_TRUE(read.names.empty());
    RegCloseKey(key);
}

// The level is checked before anything else happens. The attached device must not have received a
// single command, although a printer is there to be found.
TEST_F(PortListTest, EnumPortsLevel3FailsBeforeAnyRefresh) {
    auto device = Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    DWORD needed = 0, returned = 0;
    EXPECT_FALSE(EnumPorts(nullptr, 3, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_LEVEL);
    EXPECT_TRUE(device->commands.empty());
}

TEST_F(PortListTest, EnumPortsWithoutTheMonitorKeyFailsWithTheRegistryError) {
    Initialize();
    Reg().DeleteTree(kMonitorKey);
    // Starts at 5 so that the 0 expected below proves EnumPorts wrote the count on its failure
    // path.
    DWORD needed = 0, returned = 5;
    EXPECT_FALSE(EnumPorts(nullptr, 1, nullptr, 0, &needed, &returned));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(returned, 0u);
}

TEST_F(PortListTest, DeletePortRefusesAListedPortAndRemovesALeftOver) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    // No device is attached at 0:0:2, so this subkey stands for a port left over from an earlier
    // printer. Initialize leaves it alone and does not put it in the list.
    Reg().SetDword(PortKey(u"LUMETRA(0:0:2)"), u"Port", 0);
    Initialize();
    std::u16string listed = u"LUMETRA(1:0:4)";
    std::u16string leftOver = u"LUMETRA(0:0:2)";
    EXPECT_FALSE(DeletePort(nullptr, nullptr, listed.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_COMMAND);
    EXPECT_TRUE(Reg().KeyExists(PortKey(listed)));
    EXPECT_TRUE(DeletePort(nullptr, nullptr, leftOver.data()));
    EXPECT_FALSE(Reg().KeyExists(PortKey(leftOver)));
}

// Names that are no port's subkey delete nothing: not the monitor key that an
// empty name resolves to, not a key below a port, not a missing port.
TEST_F(PortListTest, DeletePortOfANameWithoutItsOwnSubkeyDeletesNothingAndFails) {
    Initialize();  // no printer: the monitor key has no port subkeys
    ASSERT_TRUE(Reg().KeyExists(kMonitorKey));
    // Every refused name goes through the same checks, including that the monitor key survived. An
    // empty or null name joined to that key would resolve to the key itself, and deleting it would
    // take all ports along.
    auto expectRefused = [&](LPWSTR name) {
        // Clears the error first; otherwise the code left by the previous refusal could satisfy
        // the check below.
        SetLastError(0);
        EXPECT_FALSE(DeletePort(nullptr, nullptr, name));
        EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_PORT);
        EXPECT_TRUE(Reg().KeyExists(kMonitorKey));
    };
    std::u16string empty;
    expectRefused(empty.data());
    expectRefused(nullptr);
    // Gives LUMETRA(0:0:3) a key below it. If one of the names with a stray backslash were taken
    // for the port, deleting the port's tree would remove Inner too, which the loop checks after
    // each name.
    Reg().SetDword(PortKey(u"LUMETRA(0:0:3)\\Inner"), u"Port", 0);
    const std::u16string names[] = {u"",
                                    u"\\",
                                    u"LUMETRA(0:0:9)",
                                    u"LUMETRA(0:0:3)\\Inner",
                                    u"\\LUMETRA(0:0:3)",
                                    u"LUMETRA(0:0:3)\\"};
    // Copies each name because DeletePort takes a mutable string.
    for (std::u16string name : names) {
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        expectRefused(name.data());
        EXPECT_TRUE(Reg().KeyExists(PortKey(u"LUMETRA(0:0:3)\\Inner")));
    }
}

// A refresh after the printer is gone does not drop its port from the list, so DeletePort goes on
// refusing it with the same error as for a connected printer.
TEST_F(PortListTest, PortOfAVanishedPrinterStaysListedAndUndeletable) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    Initialize();
    devices::DetachAllScsiDevices();
    AddPort(nullptr, nullptr, nullptr);
    std::u16string listed = u"LUMETRA(1:0:4)";
    EXPECT_FALSE(DeletePort(nullptr, nullptr, listed.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PRINTER_COMMAND);
}

TEST_F(PortListTest, DeletePortWithCtrlRemovesTheMonitorAfterYes) {
    Attach(u"\\\\.\\Scanner0", 1, 0, 4);
    Reg().SetDword(PortKey(u"LUMETRA(0:0:2)"), u"Port", 0);
    Initialize();
    keyboard::KeyHeld ctrl(VK_CONTROL);
    // The answer has to be queued before DeletePort, which shows the question and waits for the
    // reply inside the call.
    responder->Push(IDYES);
    std::u16string listed = u"LUMETRA(1:0:4)";
    // The same listed port is refused without Ctrl. With Ctrl held the name no longer decides: the
    // whole monitor key goes, and with it the subkey of 0:0:2.
    EXPECT_TRUE(DeletePort(nullptr, nullptr, listed.data()));
    EXPECT_FALSE(Reg().KeyExists(kMonitorKey));
    auto shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, u"Do you delete the port monitor?");
    EXPECT_EQ(shown[0].caption, u"VELDRAN LUMET SCSI Print Monitor");
    EXPECT_EQ(shown[0].style, 0x10024u);
    EXPECT_EQ(shown[1].text, u"The port monitor is deleted.\nRestart Windows.");
    EXPECT_EQ(shown[1].style, 0x10030u);
}

TEST_F(PortListTest, DeletePortWithCtrlAnsweredNoChangesNothing) {
    Reg().SetDword(PortKey(u"LUMETRA(0:0:2)"), u"Port", 0);
    Initialize();
    keyboard::KeyHeld ctrl(VK_CONTROL);
    responder->Push(IDNO);
    std::u16string leftOver = u"LUMETRA(0:0:2)";
    // This name would be deleted in a call without Ctrl. After No the call must not fall back to
    // deleting the single port, so the subkey stays and the question is the only box.
    EXPECT_FALSE(DeletePort(nullptr, nullptr, leftOver.data()));
    EXPECT_TRUE(Reg().KeyExists(PortKey(leftOver)));
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(PortListTest, RemovalWithoutRightsReportsItCannotDelete) {
    Reg().SetDword(PortKey(u"LUMETRA(0:0:2)"), u"Port", 0);
    Initialize();
    Reg().SetAccessDenied(kMonitorKey, true);
    keyboard::KeyHeld ctrl(VK_CONTROL);
    responder->Push(IDYES);
    // The name matches no port, yet the question still appears, since the Ctrl path comes before
    // any look at the name.
    std::u16string name = u"X";
    EXPECT_FALSE(DeletePort(nullptr, nullptr, name.data()));
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[1].text, u"Can't delete the port monitor.");
    // The registry is one shared instance, so the denial is lifted again before the test ends.
    Reg().SetAccessDenied(kMonitorKey, false);
}

// Opening does not require the port to be known: the call succeeds and yields a handle that must
// still be closed. Closing a null handle counts as success too.
TEST_F(PortListTest, OpenPortOfAnUnknownNameGivesAHandleWithoutDevice) {
    Initialize();
    HANDLE port = nullptr;
    std::u16string name = u"NOWHERE(9:9:9)";
    ASSERT_TRUE(OpenPort(name.data(), &port));
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(ClosePort(port));
    EXPECT_TRUE(ClosePort(nullptr));
}

// ReadPort reports success without reading. The count keeps its 99, so a caller cannot take it for
// the number of bytes received.
TEST_F(PortListTest, ReadPortLeavesItsOutputUntouched) {
    std::uint8_t buffer[4] = {1, 2, 3, 4};
    DWORD read = 99;
    EXPECT_TRUE(ReadPort(nullptr, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 99u);
    EXPECT_EQ(buffer[3], 4);
}

}  // namespace
}  // namespace luma::portmon::testing
