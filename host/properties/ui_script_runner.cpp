/*
 * Plays script actions into the window model and turns refusals into errors. ScriptRunner::Idle
 * takes actions from Next, which goes through the parsed list or reads and parses lines from a
 * source, and runs them with PerformAction until one gives input. It then returns true, so that
 * the model can handle that input before it asks again. The first failure is kept in failure_ with
 * its line number, and from then on Idle returns false without running anything.
 */
#include "host/properties/ui_script_runner.h"

#include "host/properties/window_dump.h"
#include "platform/msgbox.h"
#include "platform/property_sheet.h"
#include "platform/services/text.h"

namespace luma::host {
namespace {

namespace windows = luma::windows;
using Kind = ScriptAction::Kind;

// Any word not tested here becomes IDRETRY, so "apply" must be dealt with before the call, as each
// branch of PressAnswer does.
int AnswerId(const std::string& answer) {
    if (answer == "ok") return IDOK;
    if (answer == "cancel") return IDCANCEL;
    if (answer == "yes") return IDYES;
    if (answer == "no") return IDNO;
    return IDRETRY;
}

// The window model answers a refusal with false and its words; the script
// gets them as the action's failure.
class Given {
  public:
    std::string* Words() { return &words_; }
    // The window call is this operator's argument, so it has finished and filled words_ by the
    // time the body runs. The result is true or an exception, which lets `return given(...)`
    // report that input was given.
    bool operator()(bool taken) const {
        if (!taken)
            throw Error::Refused(words_.empty() ? "the window model refused the input" : words_);
        return true;
    }

  private:
    std::string words_;
};

// ok, cancel, apply, yes, no, retry: a button of the topmost window.
bool PressAnswer(const std::string& answer) {
    Given given;
    windows::WindowState top = windows::Topmost();
    switch (top.kind) {
        case windows::WindowKind::None:
            throw Error::Refused("no window is open for \"" + answer + "\"");
        case windows::WindowKind::MessageBox:
            if (answer == "apply") throw Error::Refused("a message box has no Apply");
            return given(windows::AnswerMessageBox(AnswerId(answer), given.Words()));
        // Apply has an id of its own and returns here; the sheet's other answers fall through to
        // the common click, past an "apply" test that cannot hold for them.
        case windows::WindowKind::PropertySheet:
            if (answer == "apply") return given(windows::Click(ID_APPLY_NOW, given.Words()));
            [[fallthrough]];
        default:
            if (answer == "apply") throw Error::Refused("only a property sheet has Apply");
            return given(windows::Click(AnswerId(answer), given.Words()));
    }
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptAction> actions, ScriptRunnerOptions options)
    : actions_(std::move(actions)), options_(std::move(options)) {}

ScriptRunner::ScriptRunner(LineSource lines, ScriptRunnerOptions options)
    : lines_(std::move(lines)), options_(std::move(options)) {}

std::optional<ScriptAction> ScriptRunner::Next() {
    // next_ moves on before the action runs, so an action that fails is not handed out again.
    if (next_ < actions_.size()) return actions_[next_++];
    while (lines_) {
        std::optional<std::string> line = lines_();
        if (!line) {
            // Dropping the source keeps it from being asked again after its end, and Finished()
            // needs it gone to be true.
            lines_ = nullptr;
            break;
        }
        try {
            // Blank and comment lines give no action but are counted, and the loop reads on.
            if (auto action = ParseScriptLine(++linesRead_, std::move(*line))) return action;
        } catch (const Error& e) {
            // Idle sees only that no action came and returns false; the reason is found in
            // failure_.
            failure_ = Error(e.Kind(), "line " + std::to_string(linesRead_) + ": " + e.Text());
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ScriptRunner::Idle() {
    if (failure_) return false;
    while (std::optional<ScriptAction> action = Next()) {
        try {
            // Actions that only look or arm return false and the loop goes on: with "answer box
            // ok" and then "click 5", one call arms the answer and makes the click.
            if (PerformAction(*action, options_)) return true;
        } catch (const Error& e) {
            failure_ = Error(e.Kind(), "line " + std::to_string(action->line) + ": " + e.Text());
            return false;
        }
    }
    return false;
}

namespace {

// True when the action gave input, false when it only looked or armed.
bool Perform(const ScriptAction& action, const ScriptRunnerOptions& options) {
    Given given;
    switch (action.kind) {
        case Kind::Tab:
            if (action.index) return given(windows::ChooseTab(*action.index, given.Words()));
            return given(windows::ChooseTab(ToUtf16(action.text), given.Words()));
        case Kind::Click:
            return given(windows::Click(action.id, given.Words()));
        case Kind::Type:
            // As a person does it: into the control, its text selected, then key by key.
            given(windows::Focus(action.id, given.Words()));
            return given(windows::Type(ToUtf16(action.text), given.Words()));
        case Kind::Select:
            if (action.index)
                return given(windows::SelectItem(action.id, *action.index, given.Words()));
            return given(windows::SelectItem(action.id, ToUtf16(action.text), given.Words()));
        case Kind::Spin:
            return given(windows::Spin(action.id, action.up, action.number, given.Words()));
        case Kind::Slide:
            return given(windows::Slide(action.id, action.number, given.Words()));
        case Kind::Key:
            return given(windows::Key(action.text, given.Words()));
        case Kind::Mouse: {
            // The parser lets only down, move and up through, so the last branch means up.
            auto mouse = action.text == "down"   ? windows::MouseAction::Down
                         : action.text == "move" ? windows::MouseAction::Move
                                                 : windows::MouseAction::Up;
            return given(windows::Mouse(mouse, action.x, action.y, given.Words()));
        }
        case Kind::AnswerBox:
            // Arming gives no input, so the action that opens the box can follow in the same Idle
            // call; the script has to put the answer first.
            windows::ArmMessageBoxAnswer(AnswerId(action.text));
            return false;
        case Kind::AnswerFile:
            if (action.text == "cancel")
                windows::ArmFileAnswer(std::nullopt);
            else
                windows::ArmFileAnswer(ToUtf16(action.text));
            return false;
        case Kind::Answer:
            return PressAnswer(action.text);
        case Kind::Shot: {
            if (!options.shotsDir) throw Error::Usage("shot needs --shots DIR");
            std::string name = action.text;
            // "a" becomes "a.png" and "a.png" stays, but "a.PNG" becomes "a.PNG.png" as case
            // counts. The size test comes first because size() - 4 would wrap round for a shorter
            // name.
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) name += ".png";
            std::string error;
            if (!windows::WriteTopmostPng((*options.shotsDir / name).string(), &error))
                throw Error::System("cannot write the picture " + name + ": " + error);
            return false;
        }
        case Kind::Dump:
            // Without a receiver the line is not even built, and the action still succeeds.
            if (options.dumpLine) options.dumpLine(DumpTopmostLine());
            return false;
    }
    return false;
}

}  // namespace

bool PerformAction(const ScriptAction& action, const ScriptRunnerOptions& options) {
    try {
        return Perform(action, options);
    } catch (const Error&) {
        // An Error keeps its kind and words. Other standard exceptions become System errors, as
        // Idle catches nothing but Error.
        throw;
    } catch (const std::exception& e) {
        // What the windows' own code threw is the action's failure all the same.
        throw Error::System(e.what());
    }
}

}  // namespace luma::host
