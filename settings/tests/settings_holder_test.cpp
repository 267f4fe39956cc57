// The settings holder: opening by handle or name, defaults, merge layers and
// the write-back into a caller's record.
#include "settings/settings_holder.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/error.h"
#include "platform/services/spooler_service.h"
#include "platform/spooler.h"
#include "settings/eng_resource_loader.h"
#include "test_support.h"

namespace luma::settings {
namespace {
using namespace testing;

// Takes SettingsHolder through its life: open by handle or name, load the defaults or adopt a
// caller's output record, merge an incoming record, release. After opening, the holder works on a
// record of its own; AdoptOutput makes the caller's buffer the working record, and a later Merge
// writes straight into it. Merge is refused until defaults have been loaded. The fixture resets
// the process-wide spooler and settings module around the tests.
class HolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        luma::spooler::Spooler::Instance().Reset();
        SetSettingsModule(RenderModule());
    }
    void TearDown() override { SetSettingsModule(RenderModule()); }
};

TEST_F(HolderTest, OpenForHandleUsesTheCallersPrinterAndNeverClosesIt) {
    HANDLE printer = AddPrinter(u"Desk", kScsiDriver);
    {
        SettingsHolder holder;
        ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
        EXPECT_TRUE(holder.CallerPrinter());
        EXPECT_TRUE(holder.OwnsRecord());
        EXPECT_EQ(holder.Printer(), printer);
        ASSERT_NE(holder.Record(), nullptr);
        // Opening supplies a zeroed record; its content only becomes meaningful with LoadDefaults.
        DriverDevMode zero;
        std::memset(&zero, 0, sizeof zero);
        EXPECT_EQ(Bytes(*holder.Record()), Bytes(zero));
        ASSERT_TRUE(holder.LoadDefaults());
        EXPECT_EQ(holder.Record()->dmPrivate.modelNumber, 1);
        EXPECT_EQ(std::u16string(holder.Record()->dmPublic.dmDeviceName), u"Desk");
        holder.Release();
        // The holder's own record is gone after Release, so a pointer obtained earlier must not be
        // used any more.
        EXPECT_EQ(holder.Record(), nullptr);
    }
    EXPECT_TRUE(ClosePrinter(printer));  // still open: the holder left it alone
}

TEST_F(HolderTest, OpenForNameOpensAndClosesItsOwnPrinter) {
    // The handle is closed at once but the printer stays known to the spooler, so the holder can
    // still open it by name.
    ClosePrinter(AddPrinter(u"Studio", kUsbDriver));
    SettingsHolder holder;
    // The printer was added as "Studio": the name is found regardless of case.
    ASSERT_TRUE(holder.OpenForName(RenderModule(), u"studio"));
    EXPECT_FALSE(holder.CallerPrinter());
    // Noted before Release so that the same handle can be tried afterwards.
    HANDLE opened = holder.Printer();
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(holder.LoadDefaults());
    EXPECT_EQ(holder.Record()->dmPrivate.modelNumber, 2);
    holder.Release();
    EXPECT_FALSE(ClosePrinter(opened));  // already closed by the holder
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(HolderTest, AnUnknownPrinterNameLeavesAHolderThatFailsCleanly) {
    SettingsHolder holder;
    EXPECT_FALSE(holder.OpenForName(RenderModule(), u"Nobody"));
    EXPECT_EQ(holder.Printer(), nullptr);
    ASSERT_NE(holder.Record(), nullptr);
    // Loading fails without a printer, yet it still fills the record with the fixed defaults,
    // which the comparison below confirms.
    EXPECT_FALSE(holder.LoadDefaults());
    DriverDevMode fixed;
    WriteFixedDefaults(fixed);
    EXPECT_EQ(Bytes(*holder.Record()), Bytes(fixed));

    DriverDevMode incoming = FreshDefaults(kScsiDriver);
    SetLastError(0);
    EXPECT_FALSE(holder.Merge(incoming));
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
    EXPECT_EQ(Bytes(*holder.Record()), Bytes(fixed));

    DriverDevMode output;
    // A recognisable pattern in every byte, so that even a single write into the caller's record
    // would show.
    std::memset(&output, 0x77, sizeof output);
    const auto before = Bytes(output);
    EXPECT_FALSE(holder.AdoptOutput(&output));
    EXPECT_EQ(Bytes(output), before);
    holder.Release();  // nothing to close
}

TEST_F(HolderTest, ADriverNameOfNoModelFailsTheMergeAndTheWriteBack) {
    HANDLE printer = AddPrinter(u"Odd", u"Some other printer");
    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
    // Opening succeeds because the printer exists; what fails is finding a model for its driver
    // name.
    EXPECT_FALSE(holder.LoadDefaults());
    EXPECT_FALSE(holder.DefaultsLoaded());
    DriverDevMode incoming = FreshDefaults(kScsiDriver);
    EXPECT_FALSE(holder.Merge(incoming));
    DriverDevMode output = incoming;
    EXPECT_FALSE(holder.AdoptOutput(&output));
    // Even a well-formed record is left untouched when there are no defaults to build on.
    EXPECT_EQ(Bytes(output), Bytes(incoming));
    holder.Release();
    ClosePrinter(printer);
}

TEST_F(HolderTest, MergeWithoutDefaultsIsRefused) {
    HANDLE printer = AddPrinter(u"Desk", kScsiDriver);
    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
    DriverDevMode incoming = FreshDefaults(kScsiDriver);
    // Refused here because nothing was loaded, and again below because the holder has been
    // released.
    EXPECT_FALSE(holder.Merge(incoming));
    holder.Release();
    EXPECT_FALSE(holder.Merge(incoming));
    EXPECT_FALSE(holder.LoadDefaults());
    ClosePrinter(printer);
}

TEST_F(HolderTest, ANonNullModuleBecomesTheProcessModule) {
    HMODULE tables = ResourceTableBuilder().ShippedTables().Open();
    HANDLE printer = AddPrinter(u"Desk", kScsiDriver);
    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(tables, printer));
    EXPECT_EQ(SettingsModule(), static_cast<HANDLE>(tables));
    EXPECT_EQ(holder.Module(), tables);
    holder.Release();
    SettingsHolder second;
    // A null module leaves the process module as it is. The tables set by the first holder are
    // still in place here, so Release does not undo the setting.
    ASSERT_TRUE(second.OpenForHandle(nullptr, printer));
    EXPECT_EQ(SettingsModule(), static_cast<HANDLE>(tables));
    second.Release();
    ClosePrinter(printer);
}

// O's old content and then R are each validated on their way in.
TEST_F(HolderTest, AdoptOutputThenMergeLayersDefaultsOutputAndIncoming) {
    HANDLE printer = AddPrinter(u"Desk", kScsiDriver);
    // Made under another name than the printer's, so the name found in the output later shows that
    // it came from the printer and not from the old content.
    const DriverDevMode defaults = FreshDefaults(kScsiDriver, u"Desk2");

    DriverDevMode output = defaults;
    output.dmPublic.dmPaperSize = 294;   // valid: taken
    output.dmPublic.dmCopies = 500;      // invalid: the defaults' 1 stays
    output.dmPublic.dmOrientation = 2;   // valid: taken
    output.dmPrivate.sharpness = 2;      // taken
    output.dmPrivate.pageWidthDots = 3;  // derived: recomputed

    DriverDevMode incoming = defaults;
    incoming.dmPublic.dmPaperSize = 300;  // not a paper of the model: W stays
    incoming.dmPublic.dmCopies = 3;       // taken
    incoming.dmPublic.dmOrientation = 3;  // invalid: landscape stays
    incoming.dmPrivate.sharpness = 0;     // taken

    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
    ASSERT_TRUE(holder.AdoptOutput(&output));
    EXPECT_EQ(holder.Record(), &output);
    EXPECT_FALSE(holder.OwnsRecord());
    EXPECT_EQ(std::u16string(output.dmPublic.dmDeviceName), u"Desk");
    EXPECT_EQ(output.dmPrivate.paperCode, 294);
    EXPECT_EQ(output.dmPublic.dmCopies, 1);
    EXPECT_EQ(output.dmPrivate.pageWidthDots, 2788);  // W landscape

    // The working record is the caller's output by now, so refused values keep what the output
    // contributed: paper 294 and landscape stay, while copies and sharpness are replaced.
    ASSERT_TRUE(holder.Merge(incoming));
    holder.Release();

    // Built independently: the W paper in landscape, copies 3, sharpness 0.
    DriverDevMode expected = defaults;
    // Eight bytes are the four characters of "Desk" without a terminator. Without clearing the
    // field first, the 2 of "Desk2" would remain.
    std::memset(expected.dmPublic.dmDeviceName, 0, sizeof expected.dmPublic.dmDeviceName);
    std::memcpy(expected.dmPublic.dmDeviceName, u"Desk", 8);
    expected.dmPublic.dmPaperSize = 294;
    expected.dmPublic.dmPaperWidth = 1580;
    expected.dmPublic.dmPaperLength = 2330;
    expected.dmPublic.dmOrientation = 2;
    expected.dmPublic.dmCopies = 3;
    PrivateDevMode& p = expected.dmPrivate;
    p.paperCode = 294;
    p.pageWidthDots = 2788;
    p.pageHeightDots = 1892;
    p.headWidthDots = 1892;
    p.feedLengthDots = 2788;
    p.portraitTurned = 0;
    p.presetCutCount = 2;
    p.customCutLimit = 3;
    p.sharpness = 0;
    EXPECT_EQ(Bytes(output), Bytes(expected));  // still the caller's after Release
    ClosePrinter(printer);
}

TEST_F(HolderTest, AdoptOutputOfGarbageGivesThePrintersDefaults) {
    HANDLE printer = AddPrinter(u"P", kUsbDriver);
    DriverDevMode output;
    // Every signed number in the record reads as -1 and every flag is set, so the value checks and
    // the header checks have to refuse the content without help from a missing flag.
    std::memset(&output, 0xFF, sizeof output);
    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
    ASSERT_TRUE(holder.AdoptOutput(&output));
    holder.Release();
    ClosePrinter(printer);
    // The printer is closed and removed before the comparison, so the finished record depends on
    // neither.
    luma::spooler::Spooler::Instance().RemovePrinter(u"P");
    EXPECT_EQ(Bytes(output), Bytes(FreshDefaults(kUsbDriver, u"P")));
}

TEST_F(HolderTest, ASecondAdoptOutputStartsAgainFromAFreshRecord) {
    HANDLE printer = AddPrinter(u"Desk", kScsiDriver);
    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
    DriverDevMode first = FreshDefaults(kScsiDriver, u"X");
    // A valid paper, so the first output really differs from the defaults and a leftover in the
    // second one could be noticed.
    first.dmPublic.dmPaperSize = 295;
    ASSERT_TRUE(holder.AdoptOutput(&first));
    ASSERT_EQ(first.dmPrivate.paperCode, 295);

    DriverDevMode second = FreshDefaults(kScsiDriver, u"X");
    second.dmPublic.dmCopies = 9;
    ASSERT_TRUE(holder.AdoptOutput(&second));
    EXPECT_EQ(holder.Record(), &second);
    EXPECT_EQ(second.dmPrivate.paperCode, 292);  // not the first output's paper
    EXPECT_EQ(second.dmPublic.dmCopies, 9);

    const auto firstBefore = Bytes(first);
    // A copy of the second output, so the number of copies is the only thing this merge changes.
    DriverDevMode incoming = second;
    incoming.dmPublic.dmCopies = 4;
    ASSERT_TRUE(holder.Merge(incoming));
    EXPECT_EQ(second.dmPublic.dmCopies, 4);
    EXPECT_EQ(Bytes(first), firstBefore);  // the first output is no longer the working record
    holder.Release();
    ClosePrinter(printer);
}

TEST_F(HolderTest, AStoredRecordIsTheBaseOfTheWriteBack) {
    DriverDevMode stored = FreshDefaults(kScsiDriver, u"X");
    // Two private settings are changed in the stored record, to tell it apart from the plain
    // defaults in the result.
    stored.dmPrivate.density = 1;
    stored.dmPrivate.continuousPrint = 1;
    HANDLE printer = AddPrinter(u"Stored", kScsiDriver, Bytes(stored));
    DEVMODEW foreign{};
    foreign.dmSize = sizeof foreign;
    foreign.dmFields = DM_COPIES;
    foreign.dmCopies = 2;
    DriverDevMode output;
    // Everything behind the public header is zero. If the private part were taken from this
    // record, the stored density of 1 would be lost.
    std::memset(&output, 0, sizeof output);
    std::memcpy(&output, &foreign, sizeof foreign);
    SettingsHolder holder;
    ASSERT_TRUE(holder.OpenForHandle(RenderModule(), printer));
    ASSERT_TRUE(holder.AdoptOutput(&output));
    holder.Release();
    // The result is the stored record with copies 2. It even keeps the stored name "X" although
    // the printer is called "Stored".
    DriverDevMode expected = stored;
    expected.dmPublic.dmCopies = 2;
    EXPECT_EQ(Bytes(output), Bytes(expected));
    ClosePrinter(printer);
}

}  // namespace
}  // namespace luma::settings
