/*
 * Turns script text into ScriptAction records, one a line, without touching a window. ParseScript
 * cuts the text into lines and gives each to ParseScriptLine, which drops blank and comment lines
 * and passes the trimmed rest to ParseLine. There a LineParser takes words off the front while the
 * verb decides which fields are filled. A bad line throws a usage error without its number; the
 * caller that counts the lines puts the number in front. Nothing is kept from one line to the
 * next, so single lines can be parsed as they arrive.
 */
#include "host/properties/ui_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <sstream>

#include "platform/ui_automation.h"

namespace luma::host {
namespace {

using Kind = ScriptAction::Kind;

// Shown in decimal in the error text, so an id of 70000 is told to be a number from 0 to 65535.
constexpr int kLargestControlId = 0xFFFF;
constexpr int kLargestItemNumber = 0xFFFF;
constexpr int kMostSpinSteps = 10000;
// Holds for both signs, and bounds slide positions as well as mouse coordinates.
constexpr int kLargestCoordinate = 100000;

// The casts matter: std::isspace is undefined for negative values, which bytes above 127 give
// where char is signed. The result is a view into the caller's characters and must not outlive
// them.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The next blank-separated word; `rest` keeps what follows it.
std::string_view NextWord(std::string_view& rest) {
    // Leading blanks go first, so an empty word can only mean that nothing but blanks was left.
    rest = Trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    std::string_view word = rest.substr(0, end);
    // The blank that ended the word stays in `rest`; `type` counts on it to tell the separator
    // from the text.
    rest = rest.substr(end);
    return word;
}

// The whole word has to be the number. std::from_chars stops at the first character it cannot use,
// so "12a" fails on the end test, "99999999999" on the error and "70000" on the range. A minus
// sign is read, a plus sign is not.
std::optional<int> Number(std::string_view word, int lowest, int highest) {
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < lowest ||
        value > highest)
        return std::nullopt;
    return value;
}

// A cursor over one line: each call takes its word off `rest`, so calls must come in the order the
// words are written. It only views the line, which has to stay alive meanwhile.
struct LineParser {
    std::string_view rest;

    [[noreturn]] void Fail(const std::string& message) const { throw Error::Usage(message); }
    int Int(const char* what, int lowest, int highest) {
        std::string_view word = NextWord(rest);
        if (word.empty()) Fail(std::string("missing ") + what);
        auto value = Number(word, lowest, highest);
        if (!value)
            Fail(std::string(what) + " must be a number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest) + ", not \"" + std::string(word) + "\"");
        return *value;
    }
    std::string Word(const char* what) {
        std::string_view word = NextWord(rest);
        if (word.empty()) Fail(std::string("missing ") + what);
        return std::string(word);
    }
    // Called after the last word of a verb, so that "click 5 6" is an error instead of a click
    // that ignores the 6.
    void End() {
        if (!Trim(rest).empty()) Fail("unexpected \"" + std::string(Trim(rest)) + "\"");
    }
};

// Comparing a std::string with each choice compares characters, not pointers, and case counts:
// "OK" is not "ok".
template <std::size_t N>
bool OneOf(const std::string& word, const std::array<const char*, N>& choices) {
    for (const char* choice : choices)
        if (word == choice) return true;
    return false;
}

// Expects trimmed, non-empty text, so there is a verb to read. Fields that the verb does not use
// keep their defaults.
ScriptAction ParseLine(int lineNumber, std::string_view text) {
    LineParser p{text};
    std::string verb = std::string(NextWord(p.rest));
    ScriptAction action;
    action.line = lineNumber;
    if (verb == "tab") {
        action.kind = Kind::Tab;
        std::string_view title = Trim(p.rest);
        if (title.empty()) p.Fail("missing tab number or title");
        // Only a whole number from 0 to 64 is an index. "tab 3" sets index 3, while "tab 65" and
        // "tab 3 D" are kept as titles.
        if (auto index = Number(title, 0, 64))
            action.index = *index;
        else
            action.text = std::string(title);
    } else if (verb == "click") {
        action.kind = Kind::Click;
        action.id = p.Int("control id", 0, kLargestControlId);
        p.End();
    } else if (verb == "type") {
        action.kind = Kind::Type;
        action.id = p.Int("control id", 0, kLargestControlId);
        // The text is the rest of the line after one blank, as written.
        std::string_view rest = p.rest;
        // Just one blank is the separator: "type 5", two blanks and "ab" give the text " ab".
        // Blanks at the end of the line were trimmed before this point, and a bare "type 5" gives
        // an empty text.
        if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        action.text = std::string(rest);
    } else if (verb == "select") {
        action.kind = Kind::Select;
        action.id = p.Int("control id", 0, kLargestControlId);
        std::string_view item = Trim(p.rest);
        if (item.empty()) p.Fail("missing item text or #N");
        // "#3" is item 3 and "#x" an error, so a longer item text that starts with '#' can only be
        // chosen by number. A lone "#" is taken as text.
        if (item.size() > 1 && item.front() == '#') {
            if (auto index = Number(item.substr(1), 0, kLargestItemNumber))
                action.index = *index;
            else
                p.Fail("item number must be a number from #0 to #" +
                       std::to_string(kLargestItemNumber) + ", not \"" + std::string(item) + "\"");
        } else {
            action.text = std::string(item);
        }
    } else if (verb == "spin") {
        action.kind = Kind::Spin;
        action.id = p.Int("control id", 0, kLargestControlId);
        std::string direction = p.Word("direction up or down");
        if (!direction.empty() && direction != "up" && direction != "down")
            p.Fail("spin goes up or down");
        action.up = direction == "up";
        // The count may be left out: "spin 7 up" is one step, "spin 7 up 5" is five.
        action.number = 1;
        if (!Trim(p.rest).empty()) action.number = p.Int("number of steps", 1, kMostSpinSteps);
        p.End();
    } else if (verb == "slide") {
        action.kind = Kind::Slide;
        action.id = p.Int("control id", 0, kLargestControlId);
        action.number = p.Int("position", -kLargestCoordinate, kLargestCoordinate);
        p.End();
    } else if (verb == "key") {
        action.kind = Kind::Key;
        action.text = p.Word("key name");
        // Checked while parsing, so in a whole script a misspelt key is found before the first
        // action runs.
        if (!action.text.empty() && !IsKnownKeyName(action.text))
            p.Fail("unknown key \"" + action.text +
                   "\" (Tab, Shift+Tab, Up, Down, Left, Right, Home, End, PageUp, PageDown, "
                   "Enter, Escape, Space, Backspace, Delete, Alt+X, Ctrl+Tab, Ctrl+Shift+Tab, "
                   "Ctrl+PageDown, Ctrl+PageUp)");
        p.End();
    } else if (verb == "mouse") {
        action.kind = Kind::Mouse;
        action.text = p.Word("mouse action down, move or up");
        if (!action.text.empty() && !OneOf(action.text, std::array{"down", "move", "up"}))
            p.Fail("mouse takes down, move or up");
        action.x = p.Int("x", -kLargestCoordinate, kLargestCoordinate);
        action.y = p.Int("y", -kLargestCoordinate, kLargestCoordinate);
        p.End();
    } else if (verb == "answer") {
        std::string what = p.Word("box or file");
        if (what == "box") {
            action.kind = Kind::AnswerBox;
            action.text = p.Word("answer");
            if (!action.text.empty() &&
                !OneOf(action.text, std::array{"ok", "cancel", "yes", "no", "retry"}))
                p.Fail("a message box is answered ok, cancel, yes, no or retry");
            p.End();
        } else if (what == "file") {
            action.kind = Kind::AnswerFile;
            // Takes the rest of the line instead of one word, so a path may hold blanks. The word
            // cancel is stored like a path; the runner tells them apart.
            action.text = std::string(Trim(p.rest));
            if (action.text.empty()) p.Fail("missing file path or cancel");
        } else if (!what.empty()) {
            p.Fail("answer box or answer file");
        }
    } else if (OneOf(verb, std::array{"apply", "ok", "cancel", "yes", "no", "retry"})) {
        // Any of the six words passes here; whether the open window has such a button is found out
        // when the action runs.
        action.kind = Kind::Answer;
        action.text = verb;
        p.End();
    } else if (verb == "shot") {
        action.kind = Kind::Shot;
        action.text = p.Word("picture name");
        // The name is later joined to the shots folder. With no slash allowed and no dot in front,
        // neither "a/b" nor ".." gets through.
        bool plain = !action.text.empty() && action.text.size() <= 64 && action.text.front() != '.';
        for (char c : action.text)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
                plain = false;
        if (!action.text.empty() && !plain)
            p.Fail(
                "a picture name is letters, digits, '-', '_' and '.' (at most 64, not starting "
                "with '.')");
        p.End();
    } else if (verb == "dump") {
        action.kind = Kind::Dump;
        p.End();
    } else {
        p.Fail("unknown action \"" + verb + "\"");
    }
    return action;
}

}  // namespace

// The platform decides which names count. The list in the `key` error message is separate text and
// has to be changed along with it.
bool IsKnownKeyName(const std::string& name) { return luma::windows::IsKeyName(name); }

std::optional<ScriptAction> ParseScriptLine(int lineNumber, std::string line) {
    // std::getline leaves the '\r' of a CRLF line. It goes before the length test, so it does not
    // count towards the limit; other blanks and comment lines do.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLongestScriptLine)
        throw Error::Usage("the line is longer than 4096 characters");
    std::string_view text = Trim(line);
    // '#' starts a comment only as the first character after the blanks; in "click 5 # go" it is
    // an unexpected word.
    if (text.empty() || text.front() == '#') return std::nullopt;
    return ParseLine(lineNumber, text);
}

std::vector<ScriptAction> ParseScript(const std::string& script) {
    if (script.size() > kLongestScript) throw Error::Usage("the script is longer than 1 MiB");
    std::vector<ScriptAction> actions;
    std::istringstream in(script);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        try {
            // The number goes up before the call, so the handler below names the failing line, and
            // skipped lines are counted too. The moved-from `line` can be reused because
            // std::getline clears it first.
            if (auto action = ParseScriptLine(++number, std::move(line)))
                actions.push_back(std::move(*action));
        } catch (const Error& e) {
            throw Error(e.Kind(), "line " + std::to_string(number) + ": " + e.Text());
        }
    }
    return actions;
}

}  // namespace luma::host
