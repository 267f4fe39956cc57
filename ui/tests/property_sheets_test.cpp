// DrvDocumentPropertySheets without a sheet, and sheets without a common UI.
#include "platform/error.h"
#include "ui_fixture.h"

namespace luma::ui::testing {
namespace {

// Calls the document export directly, with a null sheet info and a header holding the input, the
// output and the mode bits, then checks the return value and the bytes of the output record.
// Outputs start from a known pattern or from valid defaults, so a test can tell what the call
// wrote from what it left alone. The last test builds a sheet info of its own, with no callback in
// it.
class PropertySheetsTest : public LumauiTest {
  protected:
    LONG Document(DEVMODEW* in, DEVMODEW* out, DWORD mode) {
        DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER),
                                      0,
                                      scsi,
                                      const_cast<LPWSTR>(kScsiPrinter),
                                      in,
                                      out,
                                      2368,
                                      mode};
        // The header travels as a plain LPARAM, so its type is unchecked here. It is a local,
        // valid until the export returns.
        return documentSheets(nullptr, reinterpret_cast<LPARAM>(&header));
    }
};

TEST_F(PropertySheetsTest, ModeZeroOrNoOutputAsksOnlyForTheSize) {
    Record in = Defaults(kScsiPrinter);
    // 0x5A in every byte makes a stray write visible: the comparison below covers the whole
    // record, not chosen fields.
    Record out = FilledRecord(0x5A);
    EXPECT_EQ(Document(&in.dmPublic, &out.dmPublic, 0), 2368);
    EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A)));
    // A null output outranks the mode bits: even DM_PROMPT or DM_MODIFY | DM_COPY gets the size,
    // 2368, as the answer.
    for (DWORD mode : {DM_COPY, DM_UPDATE, DM_MODIFY | DM_COPY, DM_PROMPT}) {
        EXPECT_EQ(Document(&in.dmPublic, nullptr, mode), 2368) << mode;
    }
}

TEST_F(PropertySheetsTest, CopyWithoutInputGivesThePrintersDefaults) {
    for (DWORD mode : {DM_COPY, DM_UPDATE}) {
        Record out = FilledRecord(0xA5);  // no valid record
        EXPECT_EQ(Document(nullptr, &out.dmPublic, mode), 1);
        EXPECT_EQ(Bytes(out), Bytes(Defaults(kScsiPrinter))) << mode;
    }
}

TEST_F(PropertySheetsTest, CopyMergesTheInputIntoTheOutputWithoutLookingAtModify) {
    Record in = Defaults(kScsiPrinter);
    in.dmPublic.dmPaperSize = 295;
    in.dmPrivate.density = 1;
    Record out = FilledRecord(0);
    // DM_COPY stands without DM_MODIFY, yet the input's 295 and density 1 must arrive. The output
    // began as zeros, so the 2176 dots also come out of the call.
    EXPECT_EQ(Document(&in.dmPublic, &out.dmPublic, DM_COPY), 1);
    EXPECT_EQ(out.dmPrivate.paperCode, 295);
    EXPECT_EQ(out.dmPrivate.density, 1);
    EXPECT_EQ(out.dmPrivate.pageHeightDots, 2176);
}

TEST_F(PropertySheetsTest, TheOutputIsValidatedBeforeTheInputLandsInIt) {
    // The output's own valid content survives where the input does not speak.
    Record out = Defaults(kScsiPrinter);
    out.dmPublic.dmCopies = 4;
    out.dmPublic.dmScale = 0;     // scale is taken as it is by the merge
    Record in = FilledRecord(0);  // a public header only: no driver part
    // dmDriverExtra stays 0 from the fill, which is what marks the record as having no driver
    // part.
    in.dmPublic.dmSize = 220;
    // dmFields names orientation alone. The input's dmCopies is 0 but unannounced, so the output
    // keeps its 4 while the orientation turns to landscape.
    in.dmPublic.dmFields = DM_ORIENTATION;
    in.dmPublic.dmOrientation = DMORIENT_LANDSCAPE;
    EXPECT_EQ(Document(&in.dmPublic, &out.dmPublic, DM_UPDATE | DM_COPY), 1);
    EXPECT_EQ(out.dmPublic.dmCopies, 4);
    EXPECT_EQ(out.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(out.dmPublic.dmScale, 0);
}

TEST_F(PropertySheetsTest, WithoutCopyOrUpdateNoRecordIsWritten) {
    Record in = Defaults(kScsiPrinter);
    in.dmPublic.dmCopies = 9;
    // The copy is taken after dmCopies becomes 9, so the last check shows that the call does not
    // write back into its input either.
    Record inBefore = in;
    Record out = FilledRecord(0x5A);
    EXPECT_EQ(Document(&in.dmPublic, &out.dmPublic, DM_MODIFY), 1);
    EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A)));
    EXPECT_EQ(Bytes(in), Bytes(inBefore));
}

// A common UI that gives no callback cannot take pages: the sheets fail
// cleanly instead of calling nothing.
TEST_F(PropertySheetsTest, ASheetWithoutTheCommonUiCallbackFails) {
    Record out = FilledRecord(0x5A);
    DOCUMENTPROPERTYHEADER header{sizeof(DOCUMENTPROPERTYHEADER),
                                  0,
                                  scsi,
                                  const_cast<LPWSTR>(kScsiPrinter),
                                  nullptr,
                                  &out.dmPublic,
                                  2368,
                                  DM_COPY};
    // The two nullptr members are the common UI's handle and its callback; the header goes in
    // lParamInit, and UserData and Result start at 0.
    PROPSHEETUI_INFO info{sizeof(PROPSHEETUI_INFO),          0x100,   0,
                          PROPSHEETUI_REASON_INIT,           nullptr, nullptr,
                          reinterpret_cast<LPARAM>(&header), 0,       0};
    SetLastError(0);
    EXPECT_LE(documentSheets(&info, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // UserData still 0 means the failed init left no state attached to the info.
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_EQ(Bytes(out), Bytes(FilledRecord(0x5A)));

    DEVICEPROPERTYHEADER device{sizeof(DEVICEPROPERTYHEADER), 0, scsi,
                                const_cast<LPWSTR>(kScsiPrinter)};
    // The same info, still without a callback, now carries the device header: lParamInit has to
    // match the export being called.
    info.lParamInit = reinterpret_cast<LPARAM>(&device);
    EXPECT_LE(deviceSheets(&info, 0), 0);
    EXPECT_EQ(info.UserData, 0u);
    EXPECT_EQ(deviceSheets(nullptr, 0), 0);
}

}  // namespace
}  // namespace luma::ui::testing
