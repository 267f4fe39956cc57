#include "host/properties/ui_script.h"

#include <array>
#include <cctype>
#include <charconv>
#include <sstream>

namespace luma::host {
namespace {

using Kind = ScriptAction::Kind;

constexpr int kLargestControlId = 0xFFFF;
constexpr int kLargestItemNumber = 0xFFFF;
constexpr int kMostSpinSteps = 10000;
constexpr int kLargestCoordinate = 100000;

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// The next blank-separated word; `rest` keeps what follows it.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !std::isspace(static_cast<unsigned char>(rest[end]))) ++end;
    std::string_view word = rest.substr(0, end);
    rest = rest.substr(end);
    return word;
}

std::optional<int> Number(std::string_view word, int lowest, int highest) {
    int value = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size() || value < lowest ||
        value > highest)
        return std::nullopt;
    return value;
}

struct LineParser {
    int line;
    std::string_view rest;
    std::optional<ScriptError> error;

    void Fail(const std::string& message) {
        if (!error) error = ScriptError{line, message};
    }
    std::optional<int> Int(const char* what, int lowest, int highest) {
        std::string_view word = NextWord(rest);
        if (word.empty()) {
            Fail(std::string("missing ") + what);
            return std::nullopt;
        }
        auto value = Number(word, lowest, highest);
        if (!value)
            Fail(std::string(what) + " must be a number from " + std::to_string(lowest) + " to " +
                 std::to_string(highest) + ", not \"" + std::string(word) + "\"");
        return value;
    }
    std::string Word(const char* what) {
        std::string_view word = NextWord(rest);
        if (word.empty()) Fail(std::string("missing ") + what);
        return std::string(word);
    }
    void End() {
        if (!Trim(rest).empty()) Fail("unexpected \"" + std::string(Trim(rest)) + "\"");
    }
};

template <std::size_t N>
bool OneOf(const std::string& word, const std::array<const char*, N>& choices) {
    for (const char* choice : choices)
        if (word == choice) return true;
    return false;
}

std::optional<ScriptAction> ParseLine(int lineNumber, std::string_view text,
                                      std::optional<ScriptError>& error) {
    LineParser p{lineNumber, text, std::nullopt};
    std::string verb = std::string(NextWord(p.rest));
    ScriptAction action;
    action.line = lineNumber;
    if (verb == "tab") {
        action.kind = Kind::Tab;
        std::string_view title = Trim(p.rest);
        if (title.empty()) p.Fail("missing tab number or title");
        if (auto index = Number(title, 0, 64))
            action.index = *index;
        else
            action.text = std::string(title);
    } else if (verb == "click") {
        action.kind = Kind::Click;
        if (auto id = p.Int("control id", 0, kLargestControlId)) action.id = *id;
        p.End();
    } else if (verb == "type") {
        action.kind = Kind::Type;
        if (auto id = p.Int("control id", 0, kLargestControlId)) action.id = *id;
        // The text is the rest of the line after one blank, as written.
        std::string_view rest = p.rest;
        if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        action.text = std::string(rest);
    } else if (verb == "select") {
        action.kind = Kind::Select;
        if (auto id = p.Int("control id", 0, kLargestControlId)) action.id = *id;
        std::string_view item = Trim(p.rest);
        if (item.empty()) p.Fail("missing item text or #N");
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
        if (auto id = p.Int("control id", 0, kLargestControlId)) action.id = *id;
        std::string direction = p.Word("direction up or down");
        if (!direction.empty() && direction != "up" && direction != "down")
            p.Fail("spin goes up or down");
        action.up = direction == "up";
        action.number = 1;
        if (!Trim(p.rest).empty())
            if (auto steps = p.Int("number of steps", 1, kMostSpinSteps)) action.number = *steps;
        p.End();
    } else if (verb == "slide") {
        action.kind = Kind::Slide;
        if (auto id = p.Int("control id", 0, kLargestControlId)) action.id = *id;
        if (auto pos = p.Int("position", -kLargestCoordinate, kLargestCoordinate))
            action.number = *pos;
        p.End();
    } else if (verb == "key") {
        action.kind = Kind::Key;
        action.text = p.Word("key name");
        if (!action.text.empty() && !IsKnownKeyName(action.text))
            p.Fail("unknown key \"" + action.text +
                   "\" (Tab, Shift+Tab, Up, Down, Left, Right, Enter, Escape, "
                   "Space, Alt+X)");
        p.End();
    } else if (verb == "mouse") {
        action.kind = Kind::Mouse;
        action.text = p.Word("mouse action down, move or up");
        if (!action.text.empty() && !OneOf(action.text, std::array{"down", "move", "up"}))
            p.Fail("mouse takes down, move or up");
        if (auto x = p.Int("x", -kLargestCoordinate, kLargestCoordinate)) action.x = *x;
        if (auto y = p.Int("y", -kLargestCoordinate, kLargestCoordinate)) action.y = *y;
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
            action.text = std::string(Trim(p.rest));
            if (action.text.empty()) p.Fail("missing file path or cancel");
        } else if (!what.empty()) {
            p.Fail("answer box or answer file");
        }
    } else if (OneOf(verb, std::array{"apply", "ok", "cancel", "yes", "no", "retry"})) {
        action.kind = Kind::Answer;
        action.text = verb;
        p.End();
    } else if (verb == "shot") {
        action.kind = Kind::Shot;
        action.text = p.Word("picture name");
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
    if (p.error) {
        error = p.error;
        return std::nullopt;
    }
    return action;
}

}  // namespace

bool IsKnownKeyName(const std::string& name) {
    static const std::array<const char*, 10> kNames{
        "Tab", "Shift+Tab", "Up", "Down", "Left", "Right", "Enter", "Escape", "Space", "Alt+"};
    for (std::size_t i = 0; i + 1 < kNames.size(); ++i)
        if (name == kNames[i]) return true;
    return name.size() == 5 && name.rfind("Alt+", 0) == 0 &&
           std::isalnum(static_cast<unsigned char>(name[4]));
}

LineParse ParseScriptLine(int lineNumber, std::string line) {
    LineParse parsed;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLongestScriptLine) {
        parsed.error = ScriptError{lineNumber, "the line is longer than 4096 characters"};
        return parsed;
    }
    std::string_view text = Trim(line);
    if (text.empty() || text.front() == '#') return parsed;
    parsed.action = ParseLine(lineNumber, text, parsed.error);
    return parsed;
}

ParsedScript ParseScript(const std::string& script) {
    ParsedScript parsed;
    if (script.size() > kLongestScript) {
        parsed.error = ScriptError{0, "the script is longer than 1 MiB"};
        return parsed;
    }
    std::istringstream in(script);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        LineParse one = ParseScriptLine(++number, std::move(line));
        if (one.error) {
            parsed.error = one.error;
            return parsed;
        }
        if (one.action) parsed.actions.push_back(std::move(*one.action));
    }
    return parsed;
}

}  // namespace luma::host
