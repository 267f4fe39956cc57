#include <string>

#include "canvas_fixture.h"

namespace luma::gdi::testing {
namespace {

class TextTest : public CanvasTest {
  protected:
    TextTest() : CanvasTest(200, 60) {}
    // Call this once in a test: a second call would overwrite font_ and old_, and the destructor
    // would no longer know the first font.
    void UseFont(const std::u16string& face, int points) {
        font_ = CreateDialogFont(face, points);
        old_ = SelectObject(dc_, font_);
    }
    // This runs before the base class destructor, while dc_ can still be used. The old font goes
    // back first because a selected object is not deleted. Tests that never call UseFont leave
    // font_ null and skip this.
    ~TextTest() override {
        if (font_) {
            SelectObject(dc_, old_);
            DeleteObject(font_);
        }
    }
    SIZE Extent(const std::u16string& text) {
        SIZE size{};
        EXPECT_TRUE(GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size));
        return size;
    }
    // The columns where any pixel in the band of rows differs from white.
    std::pair<int, int> InkColumns(int top, int bottom) {
        // Both ends are inclusive. A blank band gives {-1, -1}, which fails a check for a first
        // column of 0 or more.
        int first = -1, last = -1;
        for (int x = 0; x < canvas_.width; ++x)
            for (int y = top; y < bottom; ++y)
                if (At(x, y) != kWhite) {
                    if (first < 0) first = x;
                    last = x;
                }
        return {first, last};
    }
    HFONT font_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

TEST_F(TextTest, ExtentsGrowWithTheTextAndCjkIsWider) {
    UseFont(u"MS Shell Dlg", 8);
    const SIZE one = Extent(u"i");
    const SIZE word = Extent(u"Continuous");
    EXPECT_GT(one.cx, 0);
    // Ten letters against one narrow one: four times its width is a low bar for a proportional
    // face.
    EXPECT_GT(word.cx, one.cx * 4);
    EXPECT_EQ(one.cy, word.cy);
    EXPECT_GE(one.cy, 12);
    EXPECT_LE(one.cy, 15);
    EXPECT_EQ(Extent(u"").cx, 0);
    // Two ideographs take more room than two narrow letters, and about an em each.
    const SIZE cjk = Extent(u"印刷");
    EXPECT_GT(cjk.cx, Extent(u"ii").cx * 2);
    // 8 points at 96 dots per inch is 10.67 pixels, so two ems are about 21 and 20 leaves a little
    // slack.
    EXPECT_GE(cjk.cx, 20);
}

TEST_F(TextTest, TextWithCjkCharactersUsesTheJapaneseFace) {
    // In a Western face, a line with an ideograph takes the Japanese face's
    // glyphs inside the Western cell.
    UseFont(u"MS Shell Dlg", 8);
    const int western = Extent(u"A").cy;
    EXPECT_GT(western, 11);
    EXPECT_EQ(Extent(u"A色").cy, western);
    EXPECT_EQ(Extent(u"色").cy, western);
    EXPECT_GT(Extent(u"色").cx, Extent(u"A").cx);
    // A Japanese face draws Latin text with its own glyphs too, in a cell of
    // one em (11 pixels at 8 points).
    HFONT gothic = CreateDialogFont(u"MS UI Gothic", 8);
    HGDIOBJ previous = SelectObject(dc_, gothic);
    EXPECT_EQ(Extent(u"A").cy, 11);
    SelectObject(dc_, previous);
    DeleteObject(gothic);
}

TEST_F(TextTest, AJapaneseLineKeepsItsDescendersAndUnderlineInsideItsCell) {
    // The stand-in for the Japanese dialog face reaches further than one em;
    // its glyphs are sized so that a line of a 9-point template (12 pixels)
    // holds the descenders of "p", the brackets and a mnemonic's underline.
    UseFont(u"MS UI Gothic", 9);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, kBlack);
    const SIZE cell = Extent(u"部数(&C) 304ppi");
    ASSERT_EQ(cell.cy, 12);
    const int top = 20;
    RECT r{2, top, 198, top + cell.cy};
    ASSERT_GT(DrawTextW(dc_, u"部数(&C) 304ppi", -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOCLIP), 0);
    // Above the cell at most the faint edge of an ideograph's top stroke.
    for (int y = 0; y < top; ++y)
        for (int x = 0; x < 200; ++x) EXPECT_GT(GetRValue(At(x, y)), 160) << x << ", " << y;
    EXPECT_EQ(CountNot(kWhite, RECT{0, top + cell.cy, 200, 60}), 0) << "nothing below it";
    // The underline of "C" is a dark line under the baseline, inside the cell.
    const auto [first, last] = InkColumns(top + cell.cy - 3, top + cell.cy);
    EXPECT_GE(first, 0) << "descenders and underline are drawn";
    EXPECT_GT(last - first, 20);
}

TEST_F(TextTest, DialogBaseUnitsOfTheTemplateFonts) {
    const SIZE western = DialogBaseUnits(u"MS Shell Dlg", 8);
    const SIZE japanese = DialogBaseUnits(u"MS UI Gothic", 9);
    EXPECT_GE(western.cx, 5);
    EXPECT_LE(western.cx, 8);
    EXPECT_GE(western.cy, 12);
    EXPECT_LE(western.cy, 15);
    // A Japanese face's cell is one em: 9 points at 96 dots per inch.
    EXPECT_EQ(japanese.cy, 12);
    EXPECT_GT(japanese.cx, 0);
    // A face the system does not have falls back to the Western face.
    const SIZE unknown = DialogBaseUnits(u"No Such Face", 8);
    EXPECT_EQ(unknown.cx, western.cx);
    EXPECT_EQ(unknown.cy, western.cy);
    const SIZE larger = DialogBaseUnits(u"MS Shell Dlg", 12);
    EXPECT_GT(larger.cy, western.cy);
    EXPECT_GT(larger.cx, western.cx);
}

TEST_F(TextTest, TextIsAntialiasedInTheTextColor) {
    UseFont(u"MS Shell Dlg", 8);
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, kBlack);
    ASSERT_TRUE(TextOutW(dc_, 2, 2, u"Wagon", 5));
    bool black = false, grey = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            const COLORREF c = At(x, y);
            black |= c == kBlack;
            grey |= c != kBlack && c != kWhite && GetRValue(c) == GetGValue(c) &&
                    GetGValue(c) == GetBValue(c);
        }
    EXPECT_TRUE(black);
    EXPECT_TRUE(grey);
    EXPECT_EQ(CountNot(kWhite, RECT{80, 0, 200, 60}), 0);
}

TEST_F(TextTest, OpaqueModeFillsTheCell) {
    UseFont(u"MS Shell Dlg", 8);
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, kRed);
    TextOutW(dc_, 0, 0, u"..", 2);
    const SIZE size = Extent(u"..");
    EXPECT_EQ(At(0, 0), kRed);
    // The extent is exclusive: the cell's last pixel is at cx - 1 and cy - 1, and the pixels at cx
    // and cy must still be white.
    EXPECT_NE(At(size.cx - 1, size.cy - 1), kWhite);
    EXPECT_EQ(At(size.cx, 0), kWhite);
    EXPECT_EQ(At(0, size.cy), kWhite);
}

TEST_F(TextTest, DrawTextAlignsWithinTheRectangle) {
    UseFont(u"MS Shell Dlg", 8);
    SetBkMode(dc_, TRANSPARENT);
    struct Case {
        UINT format;
        int minFirst, maxLast;
    };
    const SIZE size = Extent(u"Abc");
    // A few pixels of slack allow for ink that does not fill the measured width exactly. With a
    // width of 20, centred ink may lie from column 87 to 113.
    const Case cases[] = {
        {DT_LEFT, 0, size.cx + 2},
        {DT_CENTER, 100 - size.cx / 2 - 3, 100 + size.cx / 2 + 3},
        {DT_RIGHT, 200 - size.cx - 3, 199},
    };
    for (const Case& c : cases) {
        FillRect(dc_, std::vector<RECT>{{0, 0, 200, 60}}.data(),
                 static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        RECT r{0, 0, 200, 40};
        // A length of -1 means that the text ends at its null character.
        EXPECT_GT(DrawTextW(dc_, u"Abc", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER), 0);
        const auto [first, last] = InkColumns(0, 40);
        EXPECT_GE(first, c.minFirst) << c.format;
        EXPECT_LE(last, c.maxLast) << c.format;
        // Centred vertically: no ink in the top quarter.
        EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 200, 10}), 0);
    }
}

TEST_F(TextTest, DrawTextBreaksWordsAndLines) {
    UseFont(u"MS Shell Dlg", 8);
    const int line = Extent(u"A").cy;
    RECT r{0, 0, 60, 0};
    // With DT_CALCRECT the rectangle is rewritten to fit the text. The height returned equals
    // r.bottom because r.top is 0.
    EXPECT_EQ(DrawTextW(dc_, u"one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT), r.bottom);
    EXPECT_GE(r.bottom, 2 * line);
    EXPECT_LE(r.right, 60);
    RECT single{0, 0, 60, 0};
    // On a single line the given width is no limit, so the right side grows past 60.
    DrawTextW(dc_, u"one two three four", -1, &single, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(single.bottom, line);
    EXPECT_GT(single.right, 60);
    RECT lines{0, 0, 200, 0};
    DrawTextW(dc_, u"one\r\ntwo\nthree", -1, &lines, DT_CALCRECT);
    // "\r\n" counts as one break, so the text has three lines, not four.
    EXPECT_EQ(lines.bottom, 3 * line);
    // Japanese text breaks between characters.
    RECT japanese{0, 0, 40, 0};
    DrawTextW(dc_, u"色調整の設定を変更します", -1, &japanese, DT_WORDBREAK | DT_CALCRECT);
    // At 11 pixels each, the 12 characters would need 132 pixels, or four lines of 40. Asking for
    // three leaves room for narrower kana.
    EXPECT_GE(japanese.bottom, 3 * Extent(u"色").cy);
    // Nothing is drawn while measuring.
    EXPECT_EQ(CountNot(kWhite, RECT{0, 0, 200, 60}), 0);
}

TEST_F(TextTest, MnemonicsAreUnderlinedUnlessNoPrefix) {
    UseFont(u"MS Shell Dlg", 8);
    RECT r{0, 0, 200, 30};
    // "&&" is one ampersand, and "&" marks the next letter.
    RECT measure = r;
    DrawTextW(dc_, u"a&&b", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(measure.right, Extent(u"a&b").cx);
    measure = r;
    DrawTextW(dc_, u"&Copies", -1, &measure, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(measure.right, Extent(u"Copies").cx);
    measure = r;
    DrawTextW(dc_, u"&Copies", -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(measure.right, Extent(u"&Copies").cx);

    SetBkMode(dc_, TRANSPARENT);
    RECT plain{0, 30, 200, 60};
    DrawTextW(dc_, u"Copies", -1, &plain, DT_SINGLELINE);
    RECT marked{0, 0, 200, 30};
    DrawTextW(dc_, u"&Copies", -1, &marked, DT_SINGLELINE);
    // The marked text has a full row of ink under the C that the plain one lacks.
    const int width = Extent(u"C").cx;
    bool underline = false;
    // The plain text sits 30 rows lower, so y + 30 is the same row of its cell. Requiring a gap in
    // the plain row keeps a solid stroke of the letter itself from passing as the underline.
    for (int y = 0; y < 30 && !underline; ++y) {
        int ink = 0, plainInk = 0;
        for (int x = 0; x < width; ++x) {
            ink += At(x, y) == kBlack;
            plainInk += At(x, y + 30) == kBlack;
        }
        underline = ink == width && plainInk < width;
    }
    EXPECT_TRUE(underline);
}

TEST_F(TextTest, DrawTextClipsToItsRectangle) {
    UseFont(u"MS Shell Dlg", 8);
    SetBkMode(dc_, TRANSPARENT);
    RECT r{0, 0, 20, 30};
    DrawTextW(dc_, u"a long caption", -1, &r, DT_SINGLELINE);
    EXPECT_GT(CountNot(kWhite, RECT{0, 0, 20, 30}), 0);
    // The context has no clip of its own here, so the rectangle alone stops the caption at column
    // 20.
    EXPECT_EQ(CountNot(kWhite, RECT{20, 0, 200, 60}), 0);
}

}  // namespace
}  // namespace luma::gdi::testing

namespace luma::gdi::testing {
namespace {

TEST(TextFontsTest, TheInstalledFontsAreFound) {
    std::string error;
    EXPECT_TRUE(TextFontsAvailable(&error)) << error;
    // Success must also leave the error text empty.
    EXPECT_TRUE(error.empty());
}

}  // namespace
}  // namespace luma::gdi::testing
