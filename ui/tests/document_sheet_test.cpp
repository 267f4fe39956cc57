// The document sheet's reasons as the common UI calls them, and what leaves it.
#include "sheet_fixture.h"

namespace luma::ui::testing {
namespace {

// Adds nothing to the base; it only gives these tests a suite name of their own.
class DocumentSheetTest : public SheetTest {};

TEST_F(DocumentSheetTest, TheSheetHasThePaperOptionsAndColorAdjustPages) {
    // This order is what the tab numbers in other steps rely on: 1 for Options, 2 for Color
    // Adjust.
    EXPECT_EQ(RunDocumentSheet({[] {
                  EXPECT_EQ(windows::Topmost().tabs,
                            (std::vector<std::u16string>{u"Paper", u"Options", u"Color Adjust"}));
                  EXPECT_EQ(windows::Topmost().caption, kScsiPrinter)
                      << "the sheet is named after its printer";
                  Click(IDCANCEL);
              }}),
              CPSUI_CANCEL);
}

TEST_F(DocumentSheetTest, WithoutModifyTheInputRecordIsIgnored) {
    Record in = Defaults(kScsiPrinter);
    // The default is one copy, so the number that comes out tells whether the input was read.
    in.dmPublic.dmCopies = 7;
    for (DWORD mode :
         {DWORD{DM_OUT_BUFFER | DM_PROMPT}, DWORD{DM_IN_BUFFER | DM_OUT_BUFFER | DM_PROMPT}}) {
        EXPECT_EQ(RunDocumentSheet({[] { Click(IDOK); }}, mode, &in.dmPublic), CPSUI_OK);
        // The same input pointer is passed both times; only the DM_IN_BUFFER bit decides between 7
        // and 1.
        EXPECT_EQ(out.dmPublic.dmCopies, (mode & DM_IN_BUFFER) ? 7 : 1) << mode;
    }
}

TEST_F(DocumentSheetTest, NothingIsCopiedOutWithoutUpdateOrCopy) {
    Record before = FilledRecord(0x3C);
    out = before;
    // The mode lacks DM_OUT_BUFFER. The sheet still ends with OK after a real edit, so the missing
    // flag alone must keep the record as it was.
    EXPECT_EQ(RunDocumentSheet({[] { TypeInto(kCopies, u"2"); }, [] { Click(IDOK); }}, DM_PROMPT),
              CPSUI_OK);
    EXPECT_EQ(Bytes(out), Bytes(before));
}

TEST_F(DocumentSheetTest, CancelLeavesTheOutputAlone) {
    Record before = FilledRecord(0x11);
    out = before;
    // An edit is made first, so that there is something a faulty Cancel could write.
    EXPECT_EQ(RunDocumentSheet({[] { TypeInto(kCopies, u"2"); }, [] { Click(IDCANCEL); }}),
              CPSUI_CANCEL);
    EXPECT_EQ(Bytes(out), Bytes(before));
}

// A common UI of our own that records what the driver does, reason by reason.
struct RecordingUi {
    // Counts accepted pages only; it is also the number the next page is compared with.
    int adds = 0;
    int results = 0;
    LONG_PTR refuseFrom = 1000;  // adds from this one on are refused
    // The sheet handle is the RecordingUi that the test put into the info block, which is how a
    // static function finds its counters.
    static LONG_PTR Callback(HANDLE sheet, UINT function, LPARAM page, LPARAM result) {
        auto* self = static_cast<RecordingUi*>(sheet);
        if (function == CPSFUNC_ADD_HPROPSHEETPAGE) {
            // Zero tells the driver that the page was refused. With refuseFrom 1 the first page is
            // taken and the second refused. A refused page is not destroyed here and stays with
            // the caller.
            if (self->adds >= self->refuseFrom) return 0;
            EXPECT_NE(page, 0);
            // An accepted page belongs to the common UI. This one shows no window, so it frees the
            // page at once.
            DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(page));
            return ++self->adds;
        }
        if (function == CPSFUNC_SET_RESULT) {
            EXPECT_EQ(result, CPSUI_OK);
            ++self->results;
        }
        return 1;
    }
};

TEST_F(DocumentSheetTest, EveryReasonInTurnWithARefusedAdd) {
    // Refused at the first page, at the second, and not at all, since 1000 is more than the sheet
    // will add.
    for (LONG_PTR refuseFrom : {LONG_PTR{0}, LONG_PTR{1}, LONG_PTR{1000}}) {
        RecordingUi ui;
        ui.refuseFrom = refuseFrom;
        DOCUMENTPROPERTYHEADER header{sizeof header, 0,
                                      scsi,          const_cast<LPWSTR>(kScsiPrinter),
                                      nullptr,       &out.dmPublic,
                                      sizeof out,    DM_OUT_BUFFER | DM_PROMPT};
        // The last two values are UserData, 0, and Result, 99. Both are chosen so that the checks
        // after the first call can see them change.
        PROPSHEETUI_INFO info{sizeof info,
                              0x100,
                              0,
                              PROPSHEETUI_REASON_INIT,
                              &ui,
                              &RecordingUi::Callback,
                              reinterpret_cast<LPARAM>(&header),
                              0,
                              99};
        // The answer is 1 even when the very first page was refused.
        EXPECT_EQ(documentSheets(&info, 0), 1);
        EXPECT_EQ(info.Result, 0u);
        // The driver keeps its state for this sheet here between the calls, so the same info block
        // has to be used for each reason that follows.
        EXPECT_NE(info.UserData, 0u);
        EXPECT_EQ(ui.adds, std::min<LONG_PTR>(refuseFrom, 3))
            << "Paper, Options and Color Adjust, stopping at a refusal";
        info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
        EXPECT_EQ(documentSheets(&info, 0), 1);
        info.Reason = PROPSHEETUI_REASON_SET_RESULT;
        // Clears the output so that whatever is found below was written by the next call.
        std::memset(&out, 0, sizeof out);
        SETRESULT_INFO result{sizeof result, 0, nullptr, CPSUI_OK};
        EXPECT_EQ(documentSheets(&info, reinterpret_cast<LPARAM>(&result)), 1);
        // No page was edited, so the result is the printer's defaults, however many pages were
        // accepted.
        EXPECT_EQ(Bytes(out), Bytes(Defaults(kScsiPrinter)));
        info.Reason = 77;  // a reason of a later platform
        EXPECT_EQ(documentSheets(&info, 0), 1);
        // Must come last: it ends the state in UserData that the other reasons work with, and the
        // field goes back to zero.
        info.Reason = PROPSHEETUI_REASON_DESTROY;
        EXPECT_EQ(documentSheets(&info, 1), 1);
        EXPECT_EQ(info.UserData, 0u);
    }
}

TEST_F(DocumentSheetTest, NoHeaderNoSheet) {
    // Zero stands where the header's address belongs, and there is no callback either. Both entry
    // points have to refuse before using them.
    PROPSHEETUI_INFO info{sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, nullptr, nullptr,
                          0,           0,     0};
    EXPECT_EQ(documentSheets(&info, 0), 0);
    EXPECT_EQ(deviceSheets(&info, 0), 0);
    EXPECT_EQ(deviceSheets(nullptr, 0), 0);
}

TEST_F(DocumentSheetTest, ThePrinterSheetHasOnePageThatChangesNothing) {
    DEVICEPROPERTYHEADER header{sizeof header, 0, scsi, const_cast<LPWSTR>(kScsiPrinter)};
    // The test holds its own share of the source, so it can still ask Done after the input source
    // has been taken away.
    auto source = std::make_shared<StepSource>(std::vector<StepSource::Step>{[] {
        auto top = windows::Topmost();
        EXPECT_EQ(top.kind, windows::WindowKind::PropertySheet);
        EXPECT_EQ(top.templateId, 101);
        EXPECT_EQ(top.tabs.size(), 1u);
        EXPECT_EQ(top.caption, kScsiPrinter);
        Click(IDOK);
    }});
    // Has to be in place before the call below, which returns only when the sheet is closed;
    // without steps nothing would press OK.
    windows::SetInputSource(source);
    DWORD result = 0;
    LONG answer =
        CommonPropertySheetUIW(nullptr, deviceSheets, reinterpret_cast<LPARAM>(&header), &result);
    windows::SetInputSource(nullptr);
    EXPECT_TRUE(source->Done());
    // Failures of the common UI are negative numbers, so zero and above mean that the sheet ran.
    EXPECT_GE(answer, 0);
}

}  // namespace
}  // namespace luma::ui::testing
