// DevQueryPrintEx through the export: the checks in their order, the
// messages in both languages, and the buffer rule.
#include "platform/error.h"
#include "platform/language.h"
#include "ui_fixture.h"

namespace luma::ui::testing {
namespace {

// Changes one or more fields of a default record, passes it to the print query and looks at the
// answer, the message and the size reported back. Query wraps that call and packs the three into
// an Outcome. The checks stop at the first failure, so a record with several faults shows which
// check comes earlier. Some tests switch the message language, and TearDown puts it back.
class PrintCheckTest : public LumauiTest {
  protected:
    // The language setting outlasts the test object. The last test that sets it ends in Japanese,
    // so without this a later test would not find the English texts it expects.
    void TearDown() override {
        LumaSetUiLanguage(0);
        LumauiTest::TearDown();
    }

    // An empty message means that no text arrived, and needed stays 0 unless the query wrote a
    // size.
    struct Outcome {
        BOOL printable;
        std::u16string message;
        DWORD needed;
    };

    // The buffer is filled with a marker and is one character longer than the query is told. Even
    // with room 0 there is thus a first character to read, and if it is still the marker, nothing
    // was copied.
    Outcome Query(DEVMODEW* record, DWORD room = 256) {
        std::vector<WCHAR> buffer(room + 1, u'#');
        DEVQUERYPRINT_INFO info{
            sizeof(DEVQUERYPRINT_INFO), 1, scsi, record, buffer.data(), room, 0};
        BOOL printable = queryPrint(&info);
        std::u16string message;
        if (buffer[0] != u'#') message = buffer.data();
        return {printable, message, info.cchNeeded};
    }
};

struct CheckCase {
    const char* what;
    // A plain function pointer is enough because the lambdas in the tables capture nothing.
    void (*change)(Record&);
    const char16_t* message;  // null: printable
};

// Rows with two faults fix the order: header before orientation, orientation before scale, copies
// before resolution. The rows with 24, 401 and 241 lie one step outside the limits, and those with
// 400 and 240 or 25 and 1 lie on them.
TEST_F(PrintCheckTest, ChecksRunInOrderAndTheFirstFailureSpeaks) {
    const CheckCase cases[] = {
        {"defaults", [](Record&) {}, nullptr},
        {"scale 24", [](Record& r) { r.dmPublic.dmScale = 24; }, u"Invalid scale factor."},
        {"scale 401", [](Record& r) { r.dmPublic.dmScale = 401; }, u"Invalid scale factor."},
        {"scale 400 copies 240",
         [](Record& r) {
             r.dmPublic.dmScale = 400;
             r.dmPublic.dmCopies = 240;
         },
         nullptr},
        {"scale 25 copies 1",
         [](Record& r) {
             r.dmPublic.dmScale = 25;
             r.dmPublic.dmCopies = 1;
         },
         nullptr},
        {"copies 241", [](Record& r) { r.dmPublic.dmCopies = 241; }, u"Invalid number of copies."},
        {"copies 0", [](Record& r) { r.dmPublic.dmCopies = 0; }, u"Invalid number of copies."},
        {"orientation 3", [](Record& r) { r.dmPublic.dmOrientation = 3; }, u"Invalid orientation."},
        {"orientation 0 and scale 0",
         [](Record& r) {
             r.dmPublic.dmOrientation = 0;
             r.dmPublic.dmScale = 0;
         },
         u"Invalid orientation."},
        {"header and orientation",
         [](Record& r) {
             r.dmPublic.dmDriverVersion = 0x401;
             r.dmPublic.dmOrientation = 3;
         },
         u"Invalid DEVMODE structure."},
        {"dmSpecVersion", [](Record& r) { r.dmPublic.dmSpecVersion = 0x400; },
         u"Invalid DEVMODE structure."},
        {"size", [](Record& r) { r.dmPublic.dmSize = 156; }, u"Invalid DEVMODE structure."},
        {"extra", [](Record& r) { r.dmPublic.dmDriverExtra = 0; }, u"Invalid DEVMODE structure."},
        {"x resolution", [](Record& r) { r.dmPublic.dmPrintQuality = 300; },
         u"Invalid resolution."},
        {"y resolution", [](Record& r) { r.dmPublic.dmYResolution = 600; }, u"Invalid resolution."},
        {"copies before resolution",
         [](Record& r) {
             r.dmPublic.dmCopies = 500;
             r.dmPublic.dmPrintQuality = 300;
         },
         u"Invalid number of copies."},
        {"model without tables", [](Record& r) { r.dmPrivate.modelNumber = 3; },
         u"Invalid DEVMODE structure."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from fresh defaults, so a fault from an earlier row cannot speak first.
        Record record = Defaults(kScsiPrinter);
        c.change(record);
        Outcome outcome = Query(&record.dmPublic);
        EXPECT_EQ(outcome.printable, c.message == nullptr);
        // A null message stands for printable and is turned into an empty text, since a string
        // cannot be compared with a null pointer.
        EXPECT_EQ(outcome.message, c.message ? c.message : u"");
    }
}

// With no record there is nothing to object to, so the answer is yes.
TEST_F(PrintCheckTest, NoRecordIsPrintable) { EXPECT_TRUE(Query(nullptr).printable); }

TEST_F(PrintCheckTest, TheMessageIsCopiedOnlyWhenItFitsWithItsTerminator) {
    const std::u16string text = u"Invalid scale factor.";
    // The text has 21 characters, so n is 22 with the terminator.
    const DWORD n = static_cast<DWORD>(text.size()) + 1;
    Record record = Defaults(kScsiPrinter);
    record.dmPublic.dmScale = 24;

    Outcome exact = Query(&record.dmPublic, n);
    EXPECT_FALSE(exact.printable);
    EXPECT_EQ(exact.message, text);
    EXPECT_EQ(exact.needed, 0u) << "cchNeeded is left alone when the message fits";

    // With room for 21 the letters alone would fit, but the terminator would not. Nothing is
    // copied, not even a cut text, and the caller learns that 22 are needed.
    Outcome short1 = Query(&record.dmPublic, n - 1);
    EXPECT_FALSE(short1.printable);
    EXPECT_EQ(short1.message, u"") << "nothing copied";
    EXPECT_EQ(short1.needed, n);

    Outcome none = Query(&record.dmPublic, 0);
    EXPECT_EQ(none.needed, n);
}

// The same record is queried twice, so the language alone accounts for the different text.
TEST_F(PrintCheckTest, MessagesFollowThePlatformsLanguage) {
    Record record = Defaults(kScsiPrinter);
    record.dmPublic.dmCopies = 241;
    LumaSetUiLanguage(LANG_ID_JAPANESE);
    Outcome japanese = Query(&record.dmPublic);
    EXPECT_EQ(japanese.message, u"印刷部数が無効です。");
    LumaSetUiLanguage(LANG_ID_ENGLISH);
    EXPECT_EQ(Query(&record.dmPublic).message, u"Invalid number of copies.");
}

TEST_F(PrintCheckTest, EveryMessageExistsInBothLanguages) {
    // One fault for each kind of message: header, orientation, scale, copies and resolution.
    void (*const changes[])(Record&) = {
        [](Record& r) { r.dmPublic.dmSize = 0; },
        [](Record& r) { r.dmPublic.dmOrientation = 9; },
        [](Record& r) { r.dmPublic.dmScale = 1000; },
        [](Record& r) { r.dmPublic.dmCopies = -1; },
        [](Record& r) { r.dmPublic.dmYResolution = 1; },
    };
    for (LANGID language : {LANG_ID_ENGLISH, LANG_ID_JAPANESE}) {
        LumaSetUiLanguage(language);
        std::vector<std::u16string> seen;
        for (auto change : changes) {
            Record record = Defaults(kScsiPrinter);
            change(record);
            Outcome outcome = Query(&record.dmPublic);
            EXPECT_FALSE(outcome.printable);
            EXPECT_FALSE(outcome.message.empty());
            seen.push_back(outcome.message);
        }
        // std::unique finds equal neighbours only, so the texts are sorted first. If it removes
        // none, all five differ.
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "five different messages";
    }
}

TEST_F(PrintCheckTest, AMissingQueryIsAnInvalidParameter) {
    // Cleared first, so that the error read below must come from this call. The export is called
    // directly because Query always passes a filled structure.
    SetLastError(0);
    EXPECT_FALSE(queryPrint(nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace luma::ui::testing
