// The statements of the resource compiler, compiled and read back byte by byte.
#include <gtest/gtest.h>

#include "../tools/dialog_template.h"
#include "../tools/pixmap.h"
#include "../tools/version_block.h"
#include "dialog_reader.h"

namespace lumarc {
namespace {

using testing::ReadDialog;

// CompileDialog starts at the dialog's id, so the leading word is taken off here first. Errors in
// the script leave as exceptions, which the tests of wrong scripts wait for.
std::pair<std::uint32_t, std::vector<std::uint8_t>> Dialog(const std::string& text) {
    Lexer lex(text, "test.lrc");
    EXPECT_EQ(lex.Next().text, "dialog");
    return CompileDialog(lex);
}

// One script covers each way a control can be written: by class atom, by class name, with a
// resource number for its text, and with flags that add or clear style bits.
TEST(LumarcDialog, CompilesTheClassicTemplateLayout) {
    auto [id, bytes] = Dialog(R"(dialog 110 page 252 218 "Paper" font 8 "MS Shell Dlg" {
        label  1015 "Paper Si&ze :"  7 10 60 8
        combo  1000 ""              70  8 110 80 group tabstop
        icon     -1 105             70 56 20 20
        edit   1004 ""              70 88 36 12 group tabstop number
        updown 1009 ""             106 88 10 12
        slider 1151 ""              28 42 70 14 tabstop hidden
        button    1 "OK"            85 104 50 14 default disabled
        radio  1001 "&Portrait"     94 62 52 10 group
        edit   1014 ""             102 66 34 12 readonly
    })");
    EXPECT_EQ(id, 110u);
    const auto d = ReadDialog(bytes.data(), bytes.size());
    EXPECT_EQ(d.style,
              0x40000000u | 0x00C00000u | 0x40u | 0x4u);  // child, caption, set font, 3-D look
    EXPECT_EQ(d.cx, 252);
    EXPECT_EQ(d.cy, 218);
    EXPECT_EQ(d.caption, u"Paper");
    EXPECT_EQ(d.points, 8);
    EXPECT_EQ(d.face, u"MS Shell Dlg");
    ASSERT_EQ(d.items.size(), 9u);
    // An atom of 0 means the control names its class as text; otherwise className stays empty.
    struct Expected {
        std::uint16_t id, atom;
        std::u16string className;
        std::uint32_t style;
    };
    // Child and visible are the starting bits of each control. The slider is spelled out without
    // 0x10000000 because its hidden flag clears that bit.
    const std::uint32_t child = 0x40000000u | 0x10000000u;
    // The combo, for example, adds drop-down list 0x3, scroll bar 0x00200000, group 0x00020000 and
    // tab stop 0x00010000 to 0x50000000, giving 0x50230003. The icon's id of -1 reads back as
    // 0xFFFF.
    const Expected expected[] = {
        {1015, 0x82, u"", child},
        {1000, 0x85, u"", child | 0x3 | 0x00200000u | 0x00020000u | 0x00010000u},
        {0xFFFF, 0x82, u"", child | 0x3},
        {1004, 0x81, u"", child | 0x80 | 0x00800000u | 0x00020000u | 0x00010000u | 0x2000},
        {1009, 0, u"msctls_updown32", child | 0x10 | 0x2 | 0x4 | 0x20},
        {1151, 0, u"msctls_trackbar32", 0x40000000u | 0x1 | 0x00010000u},
        {1, 0x80, u"", child | 0x1 | 0x08000000u},
        {1001, 0x80, u"", child | 0x9 | 0x00020000u},
        {1014, 0x81, u"", child | 0x80 | 0x00800000u | 0x800},
    };
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(d.items[i].id, expected[i].id) << i;
        EXPECT_EQ(d.items[i].atom, expected[i].atom) << i;
        EXPECT_EQ(d.items[i].className, expected[i].className) << i;
        EXPECT_EQ(d.items[i].style, expected[i].style) << i;
    }
    EXPECT_EQ(d.items[0].text, u"Paper Si&ze :");
    EXPECT_EQ(d.items[0].x, 7);
    EXPECT_EQ(d.items[0].cy, 8);
    // The icon has a resource number where others have text; the assertion stops the test before
    // an empty optional is read.
    ASSERT_TRUE(d.items[2].ordinal.has_value());
    EXPECT_EQ(*d.items[2].ordinal, 105);
    EXPECT_EQ(d.items[6].text, u"OK");
}

TEST(LumarcDialog, ModalDialogsAndMistakesInTheScript) {
    auto [id, bytes] =
        Dialog(R"(dialog 100 modal 220 124 "設定 - %s" font 9 "MS UI Gothic" at 3 4 { })");
    const auto d = ReadDialog(bytes.data(), bytes.size());
    // Popup, caption, system menu, modal frame, set font and 3-D look add up to 0x80C800C4.
    EXPECT_EQ(d.style, 0x80000000u | 0x00C00000u | 0x00080000u | 0x80u | 0x40u | 0x4u);
    EXPECT_EQ(d.caption, u"設定 - %s");
    EXPECT_EQ(d.face, u"MS UI Gothic");
    EXPECT_EQ(d.x, 3);
    EXPECT_TRUE(d.items.empty());
    // Each script breaks one rule and is otherwise well formed, so the exception can be put down
    // to that rule. The last one uses a form that is neither page nor modal.
    for (
        const char* wrong : {
            R"(dialog 1 page 10 10 "x" font 8 "f" { label 5 "a" 0 0 1 1  label 5 "b" 0 0 1 1 })",  // id twice
            R"(dialog 1 page 10 10 "x" font 8 "f" { label 5 "a" 0 0 1 1  updown 6 "" 0 0 1 1 })",  // no buddy
            R"(dialog 1 page 10 10 "x" font 8 "f" { label 5 "a" 0 0 1 1 readonly })",  // wrong flag
            R"(dialog 1 page 10 10 "x" font 8 "f" { widget 5 "a" 0 0 1 1 })",  // unknown kind
            R"(dialog 1 sheet 10 10 "x" font 8 "f" { })",
        })
        EXPECT_THROW(Dialog(wrong), std::runtime_error) << wrong;
}

// The loop takes the leading word of each statement and Read takes the rest. All statements fill
// the same table, which lets a dialog id repeated in a second statement be noticed.
IdTable Ids(const std::string& text) {
    IdTable table;
    Lexer lex(text, "ids.lrc");
    while (lex.Next().kind == Token::Name) table.Read(lex);
    return table;
}

constexpr char kPaperIds[] = R"(ids PaperPage 110 { PaperList 1000 Landscape 1002 })";

// The same dialog is compiled once by names and once by numbers, and the bytes must agree. The
// label's -1 and the button's 1 stay numbers in both, as a block does not have to name them.
TEST(LumarcIds, NamesCompileToTheNumbersTheyStandFor) {
    const IdTable table = Ids(kPaperIds);
    Lexer named(R"(dialog PaperPage page 10 10 "x" font 8 "f" {
        combo PaperList "" 0 0 1 1  radio Landscape "&L" 0 0 1 1  label -1 "a" 0 0 1 1
        button 1 "OK" 0 0 1 1 })",
                "t.lrc");
    // Skips the word "dialog", since CompileDialog expects the id next.
    named.Next();
    const auto byName = CompileDialog(named, table);
    // Plain numbers are accepted here because no ids table is passed; against kPaperIds the 1000
    // and 1002 would be refused.
    const auto byNumber = Dialog(R"(dialog 110 page 10 10 "x" font 8 "f" {
        combo 1000 "" 0 0 1 1  radio 1002 "&L" 0 0 1 1  label -1 "a" 0 0 1 1
        button 1 "OK" 0 0 1 1 })");
    EXPECT_EQ(byName.first, 110u);
    EXPECT_EQ(byName.second, byNumber.second);
}

TEST(LumarcIds, ATemplateOfANamedDialogUsesEveryNameAndNoStrayNumber) {
    const IdTable table = Ids(kPaperIds);
    // The second script opens with the number 110, yet the block still applies: the table is
    // searched by id as well as by name.
    for (const char* wrong : {
             // a control of the block missing from this template
             R"(dialog PaperPage page 10 10 "x" font 8 "f" { combo PaperList "" 0 0 1 1 })",
             // a named control written by its number
             R"(dialog 110 page 10 10 "x" font 8 "f" { combo PaperList "" 0 0 1 1
                 radio 1002 "" 0 0 1 1 })",
             // a number the block does not name
             R"(dialog PaperPage page 10 10 "x" font 8 "f" { combo PaperList "" 0 0 1 1
                 radio Landscape "" 0 0 1 1  label 1003 "" 0 0 1 1 })",
             // a name of no control, and a dialog of no name
             R"(dialog PaperPage page 10 10 "x" font 8 "f" { combo Paper "" 0 0 1 1 })",
             R"(dialog Paper page 10 10 "x" font 8 "f" { })",
         }) {
        // Built outside the expectation, so that only an exception from CompileDialog counts.
        Lexer lex(wrong, "t.lrc");
        lex.Next();
        EXPECT_THROW(CompileDialog(lex, table), std::runtime_error) << wrong;
    }
    // These fail while the block itself is read, before a dialog is compiled.
    for (const char* wrong : {
             R"(ids PaperPage 110 { PaperList 1000 PaperList 1001 })",  // a name twice
             R"(ids PaperPage 110 { PaperList 1000 Landscape 1000 })",  // an id twice
             R"(ids PaperPage 110 { } ids Options 110 { })",            // a dialog twice
             R"(ids PaperPage 110 { Ok 1 })",                           // the standard buttons
             R"(ids paperPage 110 { })",                                // not a C++ type name
         })
        EXPECT_THROW(Ids(wrong), std::runtime_error) << wrong;
}

TEST(LumarcIds, TheHeaderAndTheJsonCarryEveryName) {
    const IdTable table = Ids(kPaperIds);
    // The header is searched for single lines, so other text around them is free to change. The
    // JSON below is compared whole, so its spacing and the order of the controls count too.
    const std::string header = table.Header("lumaui", "luma::ui::ids");
    for (const char* line :
         {"namespace luma::ui::ids {", "namespace paper_page {",
          "inline constexpr unsigned short kTemplate = 110;",
          "inline constexpr int kPaperList = 1000;", "inline constexpr int kLandscape = 1002;"})
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    EXPECT_EQ(table.Json(),
              "{\n  \"PaperPage\": {\n    \"template\": 110,\n    \"controls\": {\n"
              "      \"PaperList\": 1000,\n      \"Landscape\": 1002\n    }\n  }\n}\n");
}

// The block is a tree of nodes, each with length, value length, type and a key, then padding and
// the value. The reads below follow that order strictly, so a field skipped or added moves
// everything after it.
TEST(LumarcVersion, TheVsVersionInfoTreeCarriesFixedPartStringsAndTranslation) {
    const auto bytes = VersionBlock({{u"FileVersion", u"1.2.3.4"}, {u"ProductName", u"P"}});
    testing::Reader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.Word(), bytes.size());  // wLength of the whole
    // Thirteen 32-bit fields make 52 bytes.
    EXPECT_EQ(r.Word(), 52);            // the fixed part
    EXPECT_EQ(r.Word(), 0);
    EXPECT_EQ(r.Text(), u"VS_VERSION_INFO");
    // Three words and the 16 characters of the key, terminator included, end at 38, so two bytes
    // of padding bring the fixed part to 40.
    r.Align();
    // The signature that opens the fixed part, followed by the version of the structure, 1.0.
    EXPECT_EQ(r.Dword(), 0xFEEF04BDu);
    EXPECT_EQ(r.Dword(), 0x00010000u);
    EXPECT_EQ(r.Dword(), 0x00010002u);  // 1.2
    EXPECT_EQ(r.Dword(), 0x00030004u);  // 3.4
    // Four of the thirteen fields have been read; these are the other nine.
    for (int i = 0; i < 9; ++i) r.Dword();
    r.Align();
    // The offset is taken before the length word, because a node's length counts from its own
    // first byte.
    const std::size_t stringInfoAt = r.At();
    const std::uint16_t stringInfoLength = r.Word();
    EXPECT_EQ(r.Word(), 0);
    EXPECT_EQ(r.Word(), 1);
    EXPECT_EQ(r.Text(), u"StringFileInfo");
    r.Align();
    // Length, value length and type of the string table, which are not checked here.
    r.Word();
    r.Word();
    r.Word();
    // The key is language 0409 and code page 04B0 in hexadecimal, the same pair the translation
    // value holds further down.
    EXPECT_EQ(r.Text(), u"040904B0");
    r.Align();
    r.Word();
    EXPECT_EQ(r.Word(), 8);  // "1.2.3.4" and its terminator, in characters
    EXPECT_EQ(r.Word(), 1);
    EXPECT_EQ(r.Text(), u"FileVersion");
    r.Align();
    EXPECT_EQ(r.Text(), u"1.2.3.4");
    // VarFileInfo follows StringFileInfo on the next 4-byte boundary.
    testing::Reader var(bytes.data(), bytes.size());
    // Adding 3 and clearing the low two bits rounds up to a multiple of 4: an end at 190 becomes
    // 192, and 192 stays.
    const std::size_t varAt = (stringInfoAt + stringInfoLength + 3) & ~std::size_t{3};
    // A fresh reader walks there word by word, so that its later alignment still counts from the
    // start of the block.
    for (std::size_t skip = 0; skip < varAt; skip += 2) var.Word();
    var.Word();
    var.Word();
    EXPECT_EQ(var.Word(), 1);
    EXPECT_EQ(var.Text(), u"VarFileInfo");
    var.Align();
    var.Word();
    // The value length is 4 bytes here, as the type 0 that follows marks binary data, whereas the
    // strings above count characters.
    EXPECT_EQ(var.Word(), 4);
    EXPECT_EQ(var.Word(), 0);
    EXPECT_EQ(var.Text(), u"Translation");
    var.Align();
    // Read as one little-endian number the language 0x0409 is the low half and the code page
    // 0x04B0 the high half, the reverse of the order in the table's key.
    EXPECT_EQ(var.Dword(), 0x04B00409u);
    // Nothing may follow the translation, which is the last node.
    EXPECT_EQ(var.At(), bytes.size());
}

TEST(LumarcPixmap, IconsAreBottomUp24BitDibs) {
    // The palette comes first, a character and its colour for each entry; the rows of characters
    // follow.
    std::string text = "icon 7 { \".\" 0xFF00FF \"r\" 0xFF0000 \n";
    // Only the top left dot differs from the background, which is enough to tell top from bottom
    // and left from right.
    for (int y = 0; y < 32; ++y)
        text +=
            y == 0 ? "\"r" + std::string(31, '.') + "\"\n" : "\"" + std::string(32, '.') + "\"\n";
    text += "}";
    Lexer lex(text, "t.lrc");
    lex.Next();
    auto [id, bytes] = CompilePixmap(lex, true);
    EXPECT_EQ(id, 7u);
    // A row of 32 dots takes 96 bytes, already a multiple of 4, so there is no padding: 40 + 3072
    // = 3112, header and dots alone.
    ASSERT_EQ(bytes.size(), 40u + 32u * 96u);
    testing::Reader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.Dword(), 40u);
    EXPECT_EQ(r.Dword(), 32u);
    EXPECT_EQ(r.Dword(), 32u);  // positive: bottom-up
    EXPECT_EQ(r.Word(), 1);
    EXPECT_EQ(r.Word(), 24);
    // The top row is stored last: its first pixel red (blue, green, red bytes).
    const std::size_t top = 40 + 31 * 96;
    // Red is 0xFF0000 in the script and is stored blue first, as 00 00 FF.
    EXPECT_EQ(bytes[top], 0x00);
    EXPECT_EQ(bytes[top + 2], 0xFF);
    EXPECT_EQ(bytes[40], 0xFF);  // bottom row: magenta
    EXPECT_EQ(bytes[41], 0x00);
    EXPECT_EQ(bytes[42], 0xFF);
    // A picture of 2 x 1 is no valid icon size.
    Lexer small("icon 7 { \".\" 0 \"..\" }", "t.lrc");
    small.Next();
    EXPECT_THROW(CompilePixmap(small, true), std::runtime_error);
    // Rows of a bitmap are padded to 4 bytes.
    Lexer bitmap("bitmap 9 { \".\" 0x010203 \".\" \".\" }", "t.lrc");
    bitmap.Next();
    // One dot is 3 bytes and its row is padded to 4, so two rows and the header make 48.
    EXPECT_EQ(CompilePixmap(bitmap, false).second.size(), 40u + 2u * 4u);
}

}  // namespace
}  // namespace lumarc
