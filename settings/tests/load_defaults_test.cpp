// The printer's default settings, built from its stored record or from the
// driver name and the tables.
#include "settings/load_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/error.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/eng_resource_loader.h"
#include "test_support.h"

namespace luma::settings {
namespace {
using namespace testing;

// Gives each test an empty spooler and the normal resource module, and closes the printer handles
// it opened.
class LoadDefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        luma::spooler::Spooler::Instance().Reset();
        SetSettingsModule(RenderModule());
    }
    void TearDown() override {
        for (HANDLE h : handles_) ClosePrinter(h);
        // A test may have switched to a module of its own; this keeps the change from reaching the
        // next test.
        SetSettingsModule(RenderModule());
    }
    HANDLE Printer(const std::u16string& name, const std::u16string& driver,
                   const std::vector<std::uint8_t>& stored = {}) {
        HANDLE h = AddPrinter(name, driver, stored);
        handles_.push_back(h);
        return h;
    }
    std::vector<HANDLE> handles_;
};

// The defaults of a fresh printer, written out field by field independently
// of the code under test.
DriverDevMode ExpectedDefaults(const std::u16string& name, SHORT model) {
    DriverDevMode r;
    // The later assignments only add what depends on the name, model and paper, so this call has
    // to come first.
    WriteFixedDefaults(r);  // header words, fixed fields and colour bytes: checked on their own
    for (std::size_t i = 0; i < name.size() && i < 32; ++i) r.dmPublic.dmDeviceName[i] = name[i];
    r.dmPublic.dmPaperSize = 292;
    // Lengths are in tenths of a millimetre: 1330 is 133 mm and 930 is 93 mm.
    r.dmPublic.dmPaperLength = 1330;
    r.dmPublic.dmPaperWidth = 930;
    r.dmPublic.dmPrintQuality = 304;
    r.dmPublic.dmYResolution = 304;
    PrivateDevMode& p = r.dmPrivate;
    p.modelNumber = model;
    p.paperCode = 292;
    p.pageWidthDots = 1112;
    p.pageHeightDots = 1592;
    // Head and feed are the page's height and width here, because this paper's portrait pages are
    // turned.
    p.headWidthDots = 1592;
    p.feedLengthDots = 1112;
    p.portraitTurned = 1;
    // The paper's first resolution entry: (0 + 1) * 1000.
    p.resolutionCode = 1000;
    p.marginCut = 1;
    // Model 1 gives 0 and model 2 gives 1; the test below checks the same field against the named
    // constants.
    p.commandSet = static_cast<SHORT>(model - 1);
    p.printMethod = -1;
    p.methodOption = -1;
    p.customCutLimit = 1;
    return r;
}

struct ModelCase {
    const char* name;
    std::u16string driver;
    SHORT model;
};

class FreshDefaultsPerModel : public LoadDefaultsTest,
                              public ::testing::WithParamInterface<ModelCase> {};

// Comparing all bytes, over a record filled with 0xCD beforehand, also catches fields and padding
// that LoadDefaults leaves unwritten.
TEST_P(FreshDefaultsPerModel, EveryByteIsTheModelsDefault) {
    HANDLE printer = Printer(u"Photo printer", GetParam().driver);
    DriverDevMode record;
    std::memset(&record, 0xCD, sizeof record);
    ASSERT_TRUE(LoadDefaults(record, printer));
    const DriverDevMode expected = ExpectedDefaults(u"Photo printer", GetParam().model);
    EXPECT_EQ(Bytes(record), Bytes(expected));
    EXPECT_EQ(record.dmPrivate.commandSet,
              GetParam().model == 1 ? CommandSetScsi : CommandSetBlock);
    EXPECT_EQ(record.dmPublic.dmFields, 0x6F13u);
}

// The last two cases differ from the stored names in letter case only and must find the same
// models.
INSTANTIATE_TEST_SUITE_P(
    Models, FreshDefaultsPerModel,
    ::testing::Values(ModelCase{"scsi", kScsiDriver, 1}, ModelCase{"usb", kUsbDriver, 2},
                      ModelCase{"usbLowerCase", u"veldran lumetra-dx(lpt/usb)", 2},
                      ModelCase{"scsiMixedCase", u"Veldran Lumetra-Dx(scsi)", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Once a stored record is accepted, nothing in it is derived again. The values below disagree with
// the driver name or the paper table on purpose, so any recomputing would change a byte.
TEST_F(LoadDefaultsTest, AStoredOwnRecordComesBackByteForByte) {
    DriverDevMode stored = FreshDefaults(kScsiDriver, u"Elsewhere");
    stored.dmPrivate.modelNumber = 2;  // not what the driver name says
    stored.dmPrivate.commandSet = 2;
    stored.dmPrivate.paperCode = 294;  // not the default paper, and not recomputed
    stored.dmPublic.dmPaperSize = 294;
    // The table would give another page width, so a 7 that survives proves that
    // RecomputePaperFields did not run.
    stored.dmPrivate.pageWidthDots = 7;
    stored.dmPrivate.sharpness = 9;
    stored.dmPublic.dmFields = 0x12345678;
    // The highest number of copies accepted; 241 is refused in the cases further down.
    stored.dmPublic.dmCopies = 240;
    stored.dmPublic.dmOrientation = 2;
    HANDLE printer = Printer(u"Mine", kScsiDriver, Bytes(stored));
    DriverDevMode record;
    ASSERT_TRUE(LoadDefaults(record, printer));
    EXPECT_EQ(Bytes(record), Bytes(stored));
}

// Unlike an unknown paper, an unknown resolution does not make the stored record unusable. Loading
// keeps 600 as it is; a later merge brings it back to an entry of the paper.
TEST_F(LoadDefaultsTest, AStoredResolutionOutsideThePaperIsKeptAsStored) {
    DriverDevMode stored = FreshDefaults(kScsiDriver, u"Elsewhere");
    stored.dmPublic.dmPrintQuality = 600;
    HANDLE printer = Printer(u"Mine", kScsiDriver, Bytes(stored));
    DriverDevMode record;
    ASSERT_TRUE(LoadDefaults(record, printer));
    EXPECT_EQ(Bytes(record), Bytes(stored));
}

// One way to spoil a good stored record: a change to its fields, a shorter stored length, or both.
struct StoredCase {
    const char* name;
    std::function<void(DriverDevMode&)> change;
    std::size_t storedBytes;
};

class StoredRecordIgnored : public LoadDefaultsTest,
                            public ::testing::WithParamInterface<StoredCase> {};

TEST_P(StoredRecordIgnored, FreshDefaultsAreBuiltInstead) {
    // The stored record is built for the other driver and given another paper and sharpness, so
    // any value taken from it would differ from the expected defaults.
    DriverDevMode stored = FreshDefaults(kUsbDriver, u"Elsewhere");
    stored.dmPrivate.paperCode = 294;
    stored.dmPublic.dmPaperSize = 294;
    stored.dmPrivate.sharpness = 3;
    GetParam().change(stored);
    std::vector<std::uint8_t> bytes = Bytes(stored);
    // Cuts the record for the short cases; at 2368 bytes it changes nothing.
    bytes.resize(GetParam().storedBytes);
    HANDLE printer = Printer(u"Mine", kScsiDriver, bytes);
    DriverDevMode record;
    ASSERT_TRUE(LoadDefaults(record, printer));
    // The model comes from the printer's driver name, not from the stored record that was turned
    // down.
    EXPECT_EQ(Bytes(record), Bytes(ExpectedDefaults(u"Mine", 1)));
}

// The cases fall into three groups: a foreign header, too few bytes, and values that contradict
// the tables or their limits. In paperSizeOfAnotherPaper both papers exist, but the public size
// 292 disagrees with the private code 294.
INSTANTIATE_TEST_SUITE_P(
    Records, StoredRecordIgnored,
    ::testing::Values(
        StoredCase{"driverVersion401", [](DriverDevMode& r) { r.dmPublic.dmDriverVersion = 0x401; },
                   2368},
        StoredCase{"specVersion400", [](DriverDevMode& r) { r.dmPublic.dmSpecVersion = 0x400; },
                   2368},
        StoredCase{"size156", [](DriverDevMode& r) { r.dmPublic.dmSize = 156; }, 2368},
        StoredCase{"extra2000", [](DriverDevMode& r) { r.dmPublic.dmDriverExtra = 2000; }, 2368},
        StoredCase{"shortRecord", [](DriverDevMode&) {}, 1200},
        StoredCase{"headerOnly", [](DriverDevMode&) {}, 220},
        // Records that cannot be made consistent with the tables.
        StoredCase{"unknownPaper", [](DriverDevMode& r) { r.dmPrivate.paperCode = 999; }, 2368},
        StoredCase{"unknownModel", [](DriverDevMode& r) { r.dmPrivate.modelNumber = 3; }, 2368},
        StoredCase{"modelZero", [](DriverDevMode& r) { r.dmPrivate.modelNumber = 0; }, 2368},
        StoredCase{"paperSizeOfAnotherPaper",
                   [](DriverDevMode& r) { r.dmPublic.dmPaperSize = 292; }, 2368},
        StoredCase{"orientation3", [](DriverDevMode& r) { r.dmPublic.dmOrientation = 3; }, 2368},
        StoredCase{"copies0", [](DriverDevMode& r) { r.dmPublic.dmCopies = 0; }, 2368},
        StoredCase{"copies241", [](DriverDevMode& r) { r.dmPublic.dmCopies = 241; }, 2368}),
    [](const auto& info) { return std::string(info.param.name); });

// The name resembles a known one but is not equal to it, and part of a name is not enough for a
// match.
TEST_F(LoadDefaultsTest, AnUnknownDriverNameFailsWithModelOneAndNoPaper) {
    HANDLE printer = Printer(u"Stranger", u"VELDRAN LUMETRA-DX(USB)");
    DriverDevMode record;
    // Clears the thread's error, so the code checked below must come from this call.
    SetLastError(0);
    EXPECT_FALSE(LoadDefaults(record, printer));
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
    DriverDevMode expected;
    WriteFixedDefaults(expected);
    std::memcpy(expected.dmPublic.dmDeviceName, u"Stranger", 8 * sizeof(WCHAR));
    // The model number is set to 1 although the call fails, while paper and resolution stay zero.
    // Callers must therefore go by the return value and not by the model number.
    expected.dmPrivate.modelNumber = 1;
    EXPECT_EQ(Bytes(record), Bytes(expected));
}

// When the printer cannot be queried, not even the device name is filled in, yet the record is
// fully written.
TEST_F(LoadDefaultsTest, UnreadablePrinterInformationFailsWithOnlyTheFixedDefaults) {
    DriverDevMode fixed;
    WriteFixedDefaults(fixed);
    DriverDevMode record;

    std::memset(&record, 0x55, sizeof record);
    EXPECT_FALSE(LoadDefaults(record, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Bytes(record), Bytes(fixed));

    HANDLE gone = Printer(u"Gone", kScsiDriver);
    // The handle was valid when opened, but its printer is gone by the time the defaults are
    // loaded.
    luma::spooler::Spooler::Instance().RemovePrinter(u"Gone");
    // Filled again so that the first call's result cannot pass for the second's.
    std::memset(&record, 0x55, sizeof record);
    EXPECT_FALSE(LoadDefaults(record, gone));
    EXPECT_EQ(Bytes(record), Bytes(fixed));
}

// The driver name is found, but the module has no table for the model. The error code differs from
// that of an unknown name, which keeps the two failures apart.
TEST_F(LoadDefaultsTest, MissingModelTablesFailTheDefaults) {
    std::vector<std::u16string> names(16);
    names[0] = kScsiDriver;
    // Model 1 is named by string 16, which lies in block 16 / 16 + 1 = 2 at index 0.
    SetSettingsModule(ResourceTableBuilder().StringBlock(2, names).Open());
    HANDLE printer = Printer(u"No tables", kScsiDriver);
    DriverDevMode record;
    EXPECT_FALSE(LoadDefaults(record, printer));
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    EXPECT_EQ(record.dmPrivate.modelNumber, 1);
    EXPECT_EQ(record.dmPrivate.paperCode, 0);
}

struct NameCase {
    const char* name;
    std::size_t length;
};

class DeviceNameLength : public LoadDefaultsTest, public ::testing::WithParamInterface<NameCase> {};

// Covers names below, at and above the 32 units the header has room for.
TEST_P(DeviceNameLength, AtMost32UnitsAreCopiedWithoutATerminatorWhenFull) {
    std::u16string name;
    for (std::size_t i = 0; i < GetParam().length; ++i)
        name.push_back(static_cast<char16_t>(u'A' + i % 26));
    HANDLE printer = Printer(name, kScsiDriver);
    DriverDevMode record;
    ASSERT_TRUE(LoadDefaults(record, printer));
    const std::size_t copied = std::min<std::size_t>(GetParam().length, 32);
    // The length is given explicitly, because a full field has no terminator to stop at.
    EXPECT_EQ(std::u16string(record.dmPublic.dmDeviceName, copied), name.substr(0, copied));
    for (std::size_t i = copied; i < 32; ++i) EXPECT_EQ(record.dmPublic.dmDeviceName[i], 0);
    // dmSpecVersion begins at byte 64, right behind the 32 units. Copying one unit too many would
    // put the name's 33rd letter, G, there, and a terminator would put 0.
    EXPECT_EQ(record.dmPublic.dmSpecVersion, 0x401);  // the unit after the name is untouched
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceNameLength,
                         ::testing::Values(NameCase{"one", 1}, NameCase{"thirtyOne", 31},
                                           NameCase{"thirtyTwo", 32}, NameCase{"forty", 40},
                                           NameCase{"twoHundred", 200}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace luma::settings
