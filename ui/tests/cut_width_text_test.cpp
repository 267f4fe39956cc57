// The decimal text of the Custom cut dialog's widths.
#include "ui/pages/cut_width_text.h"

#include <gtest/gtest.h>

namespace luma::ui {
namespace {

TEST(CutWidthText, WritesOneDecimal) {
    const struct {
        SHORT tenths;
        const char16_t* text;
    } cases[] = {{1020, u"102.0"}, {250, u"25.0"},   {5, u".5"},
                 {0, u".0"},       {2290, u"229.0"}, {-5, u"-.5"}};
    for (const auto& c : cases) EXPECT_EQ(WidthText(c.tenths), c.text) << c.tenths;
}

TEST(CutWidthText, ReadsTheFirstDecimalOnly) {
    const struct {
        const char16_t* text;
        SHORT tenths;
    } cases[] = {{u"102.5", 1025}, {u"102.57", 1025}, {u"102", 1020}, {u"102.", 1020},
                 {u"", 0},         {u"1.2.3", 12},    {u"24.9", 249}, {u"30", 300},
                 {u"30.25", 302},  {u"abc", 0},       {u".5", 5},     {u"-2.5", -25}};
    for (const auto& c : cases) EXPECT_EQ(ParseWidthText(c.text), c.tenths) << c.tenths;
}

TEST(CutWidthText, HugeNumbersDoNotWrapIntoAllowedWidths) {
    // 6583.6 mm is 65836 tenths: 300 after a 16-bit wrap, an allowed width.
    EXPECT_EQ(ParseWidthText(u"6583.6"), 32767);
    EXPECT_EQ(ParseWidthText(u"-99999"), -32768);
    EXPECT_EQ(ParseWidthText(std::u16string(300, u'9')), 32767);
}

TEST(CutWidthText, OnlyTheFirst255CharactersCount) {
    // The point lies beyond the 255 characters read, so it does not count.
    std::u16string text = u"1" + std::u16string(300, u' ') + u".5";
    EXPECT_EQ(ParseWidthText(text), 1);
    EXPECT_EQ(ParseWidthText(u"1.5"), 15);
}

}  // namespace
}  // namespace luma::ui
