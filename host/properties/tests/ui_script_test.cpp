// The form of the script language: what each line becomes, and the line
// each mistake is reported on.
#include "host/properties/ui_script.h"

#include <gtest/gtest.h>

namespace luma::host {
namespace {

using Kind = ScriptAction::Kind;

// What the parser says of a script it refuses; empty when it takes it.
std::string RefusalOf(const std::string& script) {
    try {
        ParseScript(script);
    } catch (const luma::Error& e) {
        // Each refusal made through this helper is also checked to be a usage error; an exception
        // of another type is not caught and fails the test.
        EXPECT_EQ(e.Kind(), luma::ErrorKind::Usage);
        return e.Text();
    }
    return "";
}

TEST(UiScript, EveryActionAndItsArguments) {
    const auto a = ParseScript(
        "# comment\n"
        "\n"
        "tab 1\n"
        "tab Options\n"
        "click 1003\n"
        "type 1004 12 and more  \n"
        "select 1000 User definition\n"
        "select 1048 #3\n"
        "spin 1009 up\n"
        "spin 1009 down 4\n"
        "slide 1151 -3\n"
        "key Shift+Tab\n"
        "key Alt+b\n"
        "mouse down 10 -20\r\n"
        "answer box retry\n"
        "answer file /tmp/a b.lca\n"
        "answer file cancel\n"
        "apply\n"
        "yes\n"
        "shot paper-page_1\n"
        "dump\n");
    // 21 lines less the comment and the blank one. The test stops here on a mismatch, as the
    // indexes below would run past the end.
    ASSERT_EQ(a.size(), 19u);
    EXPECT_EQ(a[0].kind, Kind::Tab);
    EXPECT_EQ(a[0].index, 1);
    EXPECT_EQ(a[0].line, 3);
    EXPECT_EQ(a[1].text, "Options");
    // A tab is given by number or by name: a name goes into `text` and leaves `index` empty.
    EXPECT_FALSE(a[1].index);
    EXPECT_EQ(a[2].kind, Kind::Click);
    EXPECT_EQ(a[2].id, 1003);
    EXPECT_EQ(a[3].kind, Kind::Type);
    EXPECT_EQ(a[3].id, 1004);
    // Blanks at the end of the line are dropped, those inside the text are kept.
    EXPECT_EQ(a[3].text, "12 and more");
    EXPECT_EQ(a[4].text, "User definition");
    // The # makes it an item's position; without it, as in the line before, the words are the
    // item's text.
    EXPECT_EQ(a[5].index, 3);
    EXPECT_TRUE(a[6].up);
    // Without a count, a spin is one step.
    EXPECT_EQ(a[6].number, 1);
    EXPECT_FALSE(a[7].up);
    EXPECT_EQ(a[7].number, 4);
    EXPECT_EQ(a[8].number, -3);
    EXPECT_EQ(a[9].text, "Shift+Tab");
    EXPECT_EQ(a[10].text, "Alt+b");
    EXPECT_EQ(a[11].kind, Kind::Mouse);
    EXPECT_EQ(a[11].text, "down");
    // That line ends in \r\n, so the carriage return must not become part of the last number.
    EXPECT_EQ(a[11].y, -20);
    EXPECT_EQ(a[12].kind, Kind::AnswerBox);
    EXPECT_EQ(a[12].text, "retry");
    EXPECT_EQ(a[13].kind, Kind::AnswerFile);
    // The path is the whole rest of the line, spaces included.
    EXPECT_EQ(a[13].text, "/tmp/a b.lca");
    EXPECT_EQ(a[14].text, "cancel");
    // The plain button words share one kind, and `text` tells them apart.
    EXPECT_EQ(a[15].kind, Kind::Answer);
    EXPECT_EQ(a[15].text, "apply");
    EXPECT_EQ(a[16].text, "yes");
    EXPECT_EQ(a[17].kind, Kind::Shot);
    EXPECT_EQ(a[18].kind, Kind::Dump);
    EXPECT_EQ(a[18].line, 21);
}

TEST(UiScript, KeyTakesEveryNameTheWindowModelKnows) {
    for (const char* name :
         {"Tab", "Shift+Tab", "Home", "End", "PageUp", "PageDown", "Backspace", "Delete", "Alt+7",
          "Ctrl+Tab", "Ctrl+Shift+Tab", "Ctrl+PageDown", "Ctrl+PageUp"}) {
        const std::string script = std::string("key ") + name + "\n";
        // Must hold before the next line, where a refused script would throw out of the test.
        ASSERT_EQ(RefusalOf(script), "") << name;
        EXPECT_EQ(ParseScript(script).at(0).text, name);
    }
    // Known keys and modifiers are not enough: the combination itself must be one that is taken,
    // with the modifier first and a key after it.
    for (const char* name : {"Ctrl+Enter", "Ctrl+Shift+PageDown", "Alt+", "Tab+Ctrl"})
        EXPECT_NE(RefusalOf(std::string("key ") + name + "\n"), "") << name;
}

TEST(UiScript, MistakesNameTheirLine) {
    const struct {
        const char* script;
        int line;
        const char* says = nullptr;  // what the message says after the line, when it matters
    } cases[] = {
        {"dump\nfrobnicate\n", 2},
        {"click\n", 1},
        {"click 70000\n", 1},
        {"click 12x\n", 1},
        {"dump\n\nspin 1009 sideways\n", 3},
        {"spin 1009 up 0\n", 1},
        {"key Ctrl+C\n", 1},
        {"mouse press 1 2\n", 1},
        {"mouse down 1\n", 1},
        {"answer box maybe\n", 1},
        {"answer files x\n", 1},
        {"answer file\n", 1},
        {"shot ../escape\n", 1},
        {"shot .hidden\n", 1},
        {"shot a/b\n", 1},
        {"ok now\n", 1},
        {"dump extra\n", 1},
        {"tab\n", 1},
        {"select 1000\n", 1},
        {"select 1000 #x\n", 1, "item number must be a number from #0 to #65535, not \"#x\""},
        {"select 1000 #99999\n", 1,
         "item number must be a number from #0 to #65535, not \"#99999\""},
        {"select 1000 #-1\n", 1, "item number must be a number from #0 to #65535, not \"#-1\""},
    };
    for (const auto& c : cases) {
        const std::string refusal = RefusalOf(c.script);
        EXPECT_EQ(refusal.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << c.script;
        if (c.says) {
            EXPECT_EQ(refusal, "line " + std::to_string(c.line) + ": " + c.says) << c.script;
        }
    }
}

TEST(UiScript, BoundedInput) {
    // Nothing but # would otherwise be a comment, so only a limit on length can refuse it.
    EXPECT_NE(RefusalOf(std::string(kLongestScript + 1, '#')), "");
    // The x's are no known action either, so the exact message shows that length is checked first.
    // It spells out 4096, so changing kLongestScriptLine means changing this text.
    EXPECT_EQ(RefusalOf("dump\n" + std::string(kLongestScriptLine + 1, 'x') + "\n"),
              "line 2: the line is longer than 4096 characters");
}

}  // namespace
}  // namespace luma::host
