// The little language that drives a dialog or property sheet as a person
// would: one action a line, `#` starts a comment. The parser only checks the
// form of each line; what the actions do is the runner's (ui_script_runner.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/error.h"

namespace luma::host {

struct ScriptAction {
    enum class Kind {
        Tab,         // tab N | tab TITLE
        Click,       // click ID
        Type,        // type ID TEXT
        Select,      // select ID TEXT | select ID #N
        Spin,        // spin ID up|down [N]
        Slide,       // slide ID POS
        Key,         // key NAME
        Mouse,       // mouse down|move|up X Y
        AnswerBox,   // answer box ok|cancel|yes|no|retry
        AnswerFile,  // answer file PATH|cancel
        Answer,      // apply | ok | cancel | yes | no | retry: the topmost window's button
        Shot,        // shot NAME
        Dump,        // dump
    };
    Kind kind = Kind::Dump;
    int line = 0;              // 1-based line of the script
    int id = 0;                // control id
    std::optional<int> index;  // tab N, select #N
    std::string text;  // tab TITLE, type TEXT, select TEXT, key NAME, answers, shot NAME, file PATH
    int number = 0;    // spin count, slide position
    int x = 0, y = 0;  // mouse position
    bool up = false;   // spin direction
};

// Bounds of a script: its size and a line's length.
inline constexpr std::size_t kLongestScript = 1 << 20;
inline constexpr std::size_t kLongestScriptLine = 4096;

// The actions of a whole script. Throws luma::Error (Usage) for the first
// line that is not an action, "line N: <what is wrong>".
std::vector<ScriptAction> ParseScript(const std::string& script);

// One line: an action, or nothing for a blank or comment line. Throws
// luma::Error (Usage) saying what is wrong; the caller names the line.
std::optional<ScriptAction> ParseScriptLine(int lineNumber, std::string line);

// The key names `key` takes.
bool IsKnownKeyName(const std::string& name);

}  // namespace luma::host
