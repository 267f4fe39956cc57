// Numbers in dialog items, the small printf, the template reader, and PNG pictures.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/property_sheet.h"
#include "window_test_support.h"

namespace luma::windows::testing {
namespace {

// Checks four parts of the window layer from outside: reading numbers out of dialog items,
// wsprintfW formatting, refusal of bad dialog templates, and writing the topmost window as a PNG.
// Apart from the formatting test, each test builds template bytes with Dialog, then hands them to
// the parser or has CreateDialogIndirectParamW turn them into a window. The windows are shared
// state outside the tests, so the fixture's reset before and after each test keeps one test's
// dialogs out of the next.
class TextTest : public WindowTest {};

TEST_F(TextTest, GetDlgItemIntReadsAsThePlatformDoes) {
    auto bytes = Dialog({{WC_EDITW, 1, u"", WS_TABSTOP, 10, 10, 40, 12}});
    HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(bytes), nullptr, nullptr, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char16_t* text;
        BOOL isSigned;
        BOOL translated;
        int value;
    };
    // The signed and unsigned limits each appear with the first value beyond them: 2147483647
    // translates and 2147483648 does not, 4294967295 translates unsigned and 4294967296 does not.
    const Case cases[] = {
        {u"241", TRUE, TRUE, 241},
        {u"  -12", TRUE, TRUE, -12},
        {u"-12", FALSE, FALSE, 0},
        {u"12ab", TRUE, TRUE, 12},
        {u"", TRUE, FALSE, 0},
        {u"abc", TRUE, FALSE, 0},
        {u"2147483647", TRUE, TRUE, 2147483647},
        {u"2147483648", TRUE, FALSE, 0},
        {u"-2147483648", TRUE, TRUE, -2147483647 - 1},
        {u"4294967295", FALSE, TRUE, -1},
        {u"4294967296", FALSE, FALSE, 0},
        {u"- 5", TRUE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemTextW(dialog, 1, c.text);
        // Starts as neither TRUE nor FALSE, so the check below fails if the call leaves the flag
        // unwritten.
        BOOL translated = 2;
        UINT value = GetDlgItemInt(dialog, 1, &translated, c.isSigned);
        EXPECT_EQ(translated, c.translated);
        // The cast lets one int column serve both modes: an unsigned 4294967295 has all 32 bits
        // set and compares equal to -1.
        EXPECT_EQ(static_cast<int>(value), c.value);
    }
}

TEST_F(TextTest, WsprintfFormatsNumbersTextAndWidths) {
    // Has to hold the longest result tested below, 1024 characters and the terminator.
    WCHAR out[1100];
    EXPECT_EQ(wsprintfW(out, u"%d|%u|%x|%X|%04X|%c|%%|%s", -5, 7u, 255u, 255u, 0x1Au, u'W', u"ok"),
              22);
    EXPECT_EQ(std::u16string(out), u"-5|7|ff|FF|001A|W|%|ok");
    // The sign counts towards a zero-padded width: -42 in %05d gives -0042, five characters in
    // all.
    wsprintfW(out, u"[%5d][%-5d][%05d][%3s]", 42, 42, -42, u"a");
    EXPECT_EQ(std::u16string(out), u"[   42][42   ][-0042][  a]");
    wsprintfW(out, u"%d.%02d", 1, 5);
    EXPECT_EQ(std::u16string(out), u"1.05");
    std::u16string longText(2000, u'x');
    EXPECT_EQ(wsprintfW(out, u"%s", longText.c_str()), 1024);
}

TEST_F(TextTest, TheTemplateReaderRefusesTruncatedOrExtendedTemplates) {
    auto bytes = Dialog({{WC_BUTTONW, 1, u"OK", BS_DEFPUSHBUTTON, 10, 10, 40, 14},
                         {UPDOWN_CLASSW, 2, u"", 0, 10, 30, 10, 14}});
    auto whole = ParseDialogTemplate(bytes.data(), bytes.size());
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->items.size(), 2u);
    EXPECT_EQ(whole->items[1].className, UPDOWN_CLASSW);
    EXPECT_EQ(whole->face, u"MS Shell Dlg");
    // The cuts run from no bytes at all to a template short of just its last byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{30}, bytes.size() - 1})
        EXPECT_FALSE(ParseDialogTemplate(bytes.data(), cut)) << cut;
    std::vector<BYTE> extended = bytes;
    // A version word of 1 followed by 0xFFFF is how an extended template begins; the rest of the
    // bytes stay as they were.
    extended[0] = 1;
    extended[1] = 0;
    extended[2] = 0xFF;
    extended[3] = 0xFF;
    EXPECT_FALSE(ParseDialogTemplate(extended.data(), extended.size()));
    // An item of an unknown atom makes no dialog.
    std::vector<BYTE> badAtom = bytes;
    // 0xFFFF announces a predefined class by number, and 0x0080, low byte first, is the button.
    const BYTE buttonAtom[] = {0xFF, 0xFF, 0x80, 0x00};
    auto at =
        std::search(badAtom.begin(), badAtom.end(), std::begin(buttonAtom), std::end(buttonAtom));
    ASSERT_NE(at, badAtom.end());
    // Turns class 0x0080 into 0x0099, outside the predefined range 0x0080 to 0x0085. The assertion
    // above keeps this write from going past the end when the pattern is not found.
    at[2] = 0x99;
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, AsTemplate(badAtom), nullptr, nullptr, 0),
              nullptr);
}

TEST_F(TextTest, TheTopmostWindowIsWrittenAsPng) {
    auto bytes = Dialog({{WC_BUTTONW, 1, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 40, 14},
                         {WC_EDITW, 2, u"12", WS_TABSTOP | WS_BORDER, 10, 30, 40, 12}});
    HWND dialog = CreateDialogIndirectParamW(nullptr, AsTemplate(bytes), nullptr, nullptr, 0);
    ShowWindow(dialog, SW_SHOW);
    // The process id keeps test processes running side by side from writing the same file.
    auto path = std::filesystem::temp_directory_path() /
                ("luma-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(WriteTopmostPng(path.string(), &error)) << error;
    std::ifstream in(path, std::ios::binary);
    char signature[8] = {};
    in.read(signature, 8);
    // A PNG file starts with the byte 0x89 and then the letters PNG, so the comparison skips the
    // first byte.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::filesystem::remove(path);
    ResetForTests();
    EXPECT_FALSE(WriteTopmostPng(path.string(), &error));
    EXPECT_EQ(error, "no window is open");
}

}  // namespace
}  // namespace luma::windows::testing
