// DrvConvertDevMode through the export: counts, modes and what each writes.
#include "platform/error.h"
#include "ui_fixture.h"

namespace luma::ui::testing {
namespace {

class ConvertTest : public LumauiTest {
  protected:
    // The printer comes last here so that it can have a default. The cast is needed because the
    // export takes a non-const string.
    BOOL Convert(DEVMODEW* in, DEVMODEW* out, LONG* needed, DWORD mode,
                 const char16_t* printer = kScsiPrinter) {
        return convert(const_cast<LPWSTR>(printer), in, out, needed, mode);
    }
};

TEST_F(ConvertTest, AMissingCountIsAnInvalidParameter) {
    // The 0x5A filling makes a stray write visible: the record is compared with a fresh one filled
    // the same way.
    Record out = FilledRecord(0x5A);
    // Clears what an earlier call left, so the code checked below must come from this one.
    SetLastError(0);
    EXPECT_FALSE(Convert(nullptr, &out.dmPublic, nullptr, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A)));
}

TEST_F(ConvertTest, ACountBelowTheRecordSizeAsksForTheSize) {
    // No room at all, room for the 220 public bytes only, and one byte less than the whole record.
    for (LONG given : {0L, 220L, 2367L}) {
        Record out = FilledRecord(0x5A);
        LONG needed = given;
        SetLastError(0);
        EXPECT_FALSE(Convert(nullptr, &out.dmPublic, &needed, CDM_DRIVER_DEFAULT)) << given;
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        // 220 public bytes plus 2148 private ones. The count is the one thing a refused call
        // changes here.
        EXPECT_EQ(needed, 2368);
        EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A))) << "nothing written";
    }
}

TEST_F(ConvertTest, DriverDefaultWritesThePrintersDefaultsAndLeavesTheCount) {
    Record out = FilledRecord(0x5A);
    // Larger than the record on purpose: if success stored the size, this would turn into 2368.
    LONG needed = 5000;
    ASSERT_TRUE(Convert(nullptr, &out.dmPublic, &needed, CDM_DRIVER_DEFAULT, kLptPrinter));
    EXPECT_EQ(needed, 5000);
    EXPECT_EQ(out.dmPublic.dmSpecVersion, 0x401);
    EXPECT_EQ(out.dmPublic.dmDriverExtra, 2148);
    EXPECT_EQ(out.dmPrivate.modelNumber, 2);
    EXPECT_EQ(out.dmPrivate.commandSet, 1);
    // The paper is kept twice, in the private part and in the public dmPaperSize, and the two must
    // agree.
    EXPECT_EQ(out.dmPrivate.paperCode, 292);
    EXPECT_EQ(out.dmPublic.dmPaperSize, 292);
    EXPECT_EQ(out.dmPublic.dmPrintQuality, 304);
    EXPECT_EQ(std::u16string(out.dmPublic.dmDeviceName), kLptPrinter);
}

TEST_F(ConvertTest, ConvertMergesTheInputOverTheDefaultsIntoTheOutput) {
    Record in = Defaults(kScsiPrinter);
    in.dmPublic.dmPaperSize = 294;
    in.dmPublic.dmCopies = 3;
    in.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    in.dmPrivate.sharpness = 2;
    // Cut positions are tenths of a millimetre from the start of the sheet: 102.0 and 127.0 mm.
    in.dmPrivate.cutCount = 2;
    in.dmPrivate.cutPosition1 = 1020;
    in.dmPrivate.cutPosition2 = 1270;
    Record out = FilledRecord(0);
    LONG needed = 2368;
    ASSERT_TRUE(Convert(&in.dmPublic, &out.dmPublic, &needed, CDM_CONVERT));
    EXPECT_EQ(out.dmPrivate.paperCode, 294);
    EXPECT_EQ(out.dmPublic.dmCopies, 3);
    EXPECT_EQ(out.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    // The test sets only paper and orientation and leaves the dots in the input alone, so these
    // numbers have to be worked out during the conversion. Landscape makes the width the larger
    // one.
    EXPECT_EQ(out.dmPrivate.pageWidthDots, 2788)
        << "derived fields follow the paper and orientation";
    EXPECT_EQ(out.dmPrivate.pageHeightDots, 1892);
    EXPECT_EQ(out.dmPrivate.sharpness, 2);
    EXPECT_EQ(out.dmPrivate.cutCount, 2);
    EXPECT_EQ(out.dmPrivate.cutPosition2, 1270);
}

TEST_F(ConvertTest, ConvertOfAnotherModelsRecordTakesOnlyOrientationAndCopies) {
    // A record of model 2, converted below for the default printer, which is model 1.
    Record in = Defaults(kLptPrinter);
    in.dmPublic.dmPaperSize = 294;
    in.dmPublic.dmCopies = 7;
    // Differs from the default of 1, as paper 294 differs from 292, so a value carried over by
    // mistake would show in the output.
    in.dmPrivate.sharpness = 0;
    Record out = FilledRecord(0);
    LONG needed = 2368;
    ASSERT_TRUE(Convert(&in.dmPublic, &out.dmPublic, &needed, CDM_CONVERT));
    EXPECT_EQ(out.dmPrivate.modelNumber, 1);
    EXPECT_EQ(out.dmPrivate.paperCode, 292);
    EXPECT_EQ(out.dmPrivate.sharpness, 1);
    EXPECT_EQ(out.dmPublic.dmCopies, 7);
}

// One row of the table: a mode and which of the two record pointers is passed rather than null.
struct MissingRecordCase {
    DWORD mode;
    bool withIn;
    bool withOut;
};

TEST_F(ConvertTest, ModesThatNeedARecordRefuseItsAbsence) {
    // CDM_CONVERT needs both records, while the other two modes are tried without an output. Those
    // rows do pass an input, so the missing output is the only thing wrong.
    const MissingRecordCase cases[] = {
        {CDM_CONVERT, false, true},        {CDM_CONVERT, true, false},
        {CDM_CONVERT, false, false},       {CDM_CONVERT351, true, false},
        {CDM_DRIVER_DEFAULT, true, false},
    };
    for (const auto& c : cases) {
        Record in = Defaults(kScsiPrinter);
        Record out = FilledRecord(0x5A);
        // The exact size, so the count cannot be the reason for the refusal.
        LONG needed = 2368;
        SetLastError(0);
        EXPECT_FALSE(Convert(c.withIn ? &in.dmPublic : nullptr, c.withOut ? &out.dmPublic : nullptr,
                             &needed, c.mode))
            << c.mode;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A)));
    }
}

TEST_F(ConvertTest, Convert351GivesTheDefaultsAndIgnoresTheInput) {
    Record in = Defaults(kScsiPrinter);
    // The default is one copy, so a 9 in the output would reveal that the input was read.
    in.dmPublic.dmCopies = 9;
    Record out = FilledRecord(0);
    LONG needed = 2368;
    ASSERT_TRUE(Convert(&in.dmPublic, &out.dmPublic, &needed, CDM_CONVERT351));
    EXPECT_EQ(Bytes(out), Bytes(Defaults(kScsiPrinter)));
}

TEST_F(ConvertTest, OtherModesSucceedAndWriteNothing) {
    // 3 is CDM_CONVERT and CDM_CONVERT351 together. It writes nothing, so a mode has to match as a
    // whole value and is not tested bit by bit.
    for (DWORD mode : {0u, 3u, 8u, 0x100u}) {
        Record in = Defaults(kScsiPrinter);
        Record out = FilledRecord(0x5A);
        LONG needed = 2368;
        EXPECT_TRUE(Convert(&in.dmPublic, &out.dmPublic, &needed, mode)) << mode;
        EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A))) << mode;
    }
}

TEST_F(ConvertTest, AnUnknownPrinterWritesNothing) {
    Record out = FilledRecord(0x5A);
    LONG needed = 2368;
    // The count is large enough and the output is present, which leaves the printer name as the
    // cause. Only the failure and the untouched record are checked, not the error code.
    EXPECT_FALSE(Convert(nullptr, &out.dmPublic, &needed, CDM_DRIVER_DEFAULT, u"No Such Printer"));
    EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A)));
}

}  // namespace
}  // namespace luma::ui::testing
