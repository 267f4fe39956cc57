// The formatter of the templates in dialogs and strings.
#include "ui/framework/format_text.h"

#include <gtest/gtest.h>

namespace luma::framework {
namespace {

TEST(FormatText, TheTemplatesOfThePages) {
    EXPECT_EQ(FormatText(u"%dx%ddots", {2788L, 1892L}), u"2788x1892dots");
    EXPECT_EQ(FormatText(u"(1-%d)", {240L}), u"(1-240)");
    // %3d pads on the left with spaces: 64 becomes " 64", while 229 fills the width by itself.
    EXPECT_EQ(FormatText(u"(%d.%d-%3d.%d)", {25L, 0L, 64L, 0L}), u"(25.0- 64.0)");
    EXPECT_EQ(FormatText(u"(%d.%d-%3d.%d)", {25L, 0L, 229L, 0L}), u"(25.0-229.0)");
    EXPECT_EQ(
        FormatText(u"%s        (%s) ", {std::u16string(u"lumaport.DLL"), std::u16string(u"-.--")}),
        u"lumaport.DLL        (-.--) ");
    // %04X pads with zeros, so 0x409 gives 0409.
    EXPECT_EQ(FormatText(u"\\StringFileInfo\\%04X%04X\\FileVersion", {0x409L, 0x4B0L}),
              u"\\StringFileInfo\\040904B0\\FileVersion");
    EXPECT_EQ(FormatText(u"%d.%d mm", {229L, 0L}), u"229.0 mm");
    EXPECT_EQ(FormatText(u"100%%", {}), u"100%");
}

TEST(FormatText, MissingOrWrongArgumentsReadNothing) {
    // The missing second argument prints as nothing, and the text after it is still copied.
    EXPECT_EQ(FormatText(u"%dx%ddots", {2788L}), u"2788xdots");
    // Arguments are matched by position and type: a number for %s and a string for %d both print
    // nothing.
    EXPECT_EQ(FormatText(u"%s and %d", {42L, std::u16string(u"x")}), u" and ");
    EXPECT_EQ(FormatText(u"trailing %", {}), u"trailing %");
    EXPECT_EQ(FormatText(u"%q stays", {1L}), u"%q stays");
}

TEST(FormatText, NegativeNumbersAndTheLengthBound) {
    EXPECT_EQ(FormatText(u"%d", {-5L}), u"-5");
    // The width of 3 includes the sign, so one zero is added.
    EXPECT_EQ(FormatText(u"%03d", {-5L}), u"-05");
    std::u16string longText(3000, u'a');
    // Longer output is cut to the bound, not refused.
    EXPECT_EQ(FormatText(u"%s", {longText}).size(), kLongestFormattedText);
}

}  // namespace
}  // namespace luma::framework
