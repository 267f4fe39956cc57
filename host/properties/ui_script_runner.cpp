/*
 * Carries out script actions on the window model and hands them over one at a time while the model
 * is at rest. Idle() draws actions from Next(), which reads a ready list or a source of lines, and
 * PerformAction() runs each through Perform(). Actions that give no input are run in passing,
 * until one gives input, one fails or none is left. A failure stays in error_, and from then on
 * Idle() takes nothing more.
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

// Whatever is not one of the four names counts as retry, so "apply" must be dealt with before the
// call, as PressAnswer() does.
int AnswerId(const std::string& answer) {
    if (answer == "ok") return IDOK;
    if (answer == "cancel") return IDCANCEL;
    if (answer == "yes") return IDYES;
    if (answer == "no") return IDNO;
    return IDRETRY;
}

// ok, cancel, apply, yes, no, retry: a button of the topmost window.
bool PressAnswer(const std::string& answer, std::string& failure) {
    // The topmost window is looked up at each press, because an earlier action may have opened or
    // closed one.
    windows::WindowState top = windows::Topmost();
    switch (top.kind) {
        case windows::WindowKind::None:
            failure = "no window is open for \"" + answer + "\"";
            return false;
        case windows::WindowKind::MessageBox:
            if (answer == "apply") {
                failure = "a message box has no Apply";
                return false;
            }
            return windows::AnswerMessageBox(AnswerId(answer), &failure);
        // A sheet's Apply has a control id of its own. Its other answers share the default branch,
        // whose test for "apply" can then only be true for other kinds of window.
        case windows::WindowKind::PropertySheet:
            if (answer == "apply") return windows::Click(ID_APPLY_NOW, &failure);
            [[fallthrough]];
        default:
            if (answer == "apply") {
                failure = "only a property sheet has Apply";
                return false;
            }
            return windows::Click(AnswerId(answer), &failure);
    }
}

}  // namespace

ScriptRunner::ScriptRunner(std::vector<ScriptAction> actions, ScriptRunnerOptions options)
    : actions_(std::move(actions)), options_(std::move(options)) {}

ScriptRunner::ScriptRunner(LineSource lines, ScriptRunnerOptions options)
    : lines_(std::move(lines)), options_(std::move(options)) {}

std::optional<ScriptAction> ScriptRunner::Next() {
    if (next_ < actions_.size()) return actions_[next_++];
    while (lines_) {
        std::optional<std::string> line = lines_();
        if (!line) {
            // Dropping the source makes the end final: it is not called again, and Finished() can
            // turn true.
            lines_ = nullptr;
            break;
        }
        LineParse parsed = ParseScriptLine(++linesRead_, std::move(*line));
        if (parsed.error) {
            error_ = parsed.error;
            return std::nullopt;
        }
        if (parsed.action) return parsed.action;
    }
    return std::nullopt;
}

bool ScriptRunner::Idle() {
    if (error_) return false;
    // With the script "dump" then "click 5", one call performs both and returns true after the
    // click, so the model handles that input before the action that follows.
    while (std::optional<ScriptAction> action = Next()) {
        ActionOutcome outcome = PerformAction(*action, options_);
        if (!outcome.failure.empty()) {
            error_ = ScriptError{action->line, outcome.failure};
            return false;
        }
        if (outcome.gaveInput) return true;
    }
    return false;
}

namespace {

// True when the action gave input, false when it only looked or armed.
bool Perform(const ScriptAction& action, const ScriptRunnerOptions& options, std::string& failure) {
    // A refusal without a message gets a general one. Perform() also returns false for actions
    // that merely look or arm, so only the failure text tells a refusal from those.
    auto given = [&failure](bool ok) {
        if (!ok && failure.empty()) failure = "the window model refused the input";
        return ok;
    };
    switch (action.kind) {
        case Kind::Tab:
            if (action.index) return given(windows::ChooseTab(*action.index, &failure));
            return given(windows::ChooseTab(ToUtf16(action.text), &failure));
        case Kind::Click:
            return given(windows::Click(action.id, &failure));
        case Kind::Type:
            // As a person does it: into the control, its text selected, then key by key.
            if (!given(windows::Focus(action.id, &failure))) return false;
            return given(windows::Type(ToUtf16(action.text), &failure));
        case Kind::Select:
            if (action.index) return given(windows::SelectItem(action.id, *action.index, &failure));
            return given(windows::SelectItem(action.id, ToUtf16(action.text), &failure));
        case Kind::Spin:
            return given(windows::Spin(action.id, action.up, action.number, &failure));
        case Kind::Slide:
            return given(windows::Slide(action.id, action.number, &failure));
        case Kind::Key:
            return given(windows::Key(action.text, &failure));
        // The button's movement comes in the text field; whatever is neither "down" nor "move" is
        // taken as up.
        case Kind::Mouse: {
            auto mouse = action.text == "down"   ? windows::MouseAction::Down
                         : action.text == "move" ? windows::MouseAction::Move
                                                 : windows::MouseAction::Up;
            return given(windows::Mouse(mouse, action.x, action.y, &failure));
        }
        case Kind::AnswerBox:
            // Arming is no input, so the false lets Idle() go straight on to the next action, such
            // as the click that brings up the box.
            windows::ArmMessageBoxAnswer(AnswerId(action.text));
            return false;
        case Kind::AnswerFile:
            if (action.text == "cancel")
                windows::ArmFileAnswer(std::nullopt);
            else
                windows::ArmFileAnswer(ToUtf16(action.text));
            return false;
        case Kind::Answer:
            return given(PressAnswer(action.text, failure));
        case Kind::Shot: {
            if (!options.shotsDir) {
                failure = "shot needs --shots DIR";
                return false;
            }
            std::string name = action.text;
            // "main" becomes "main.png" and "main.png" stays as it is. The length is tested first
            // because for a name like "ab" size() - 4 would wrap round and compare() would throw.
            // Case counts: "A.PNG" becomes "A.PNG.png".
            if (name.size() < 4 || name.compare(name.size() - 4, 4, ".png") != 0) name += ".png";
            std::string error;
            if (!windows::WriteTopmostPng((*options.shotsDir / name).string(), &error))
                failure = "cannot write the picture " + name + ": " + error;
            return false;
        }
        case Kind::Dump:
            if (options.dumpLine) options.dumpLine(DumpTopmostLine());
            return false;
    }
    return false;
}

}  // namespace

ActionOutcome PerformAction(const ScriptAction& action, const ScriptRunnerOptions& options) {
    ActionOutcome outcome;
    // An exception becomes the action's failure, so it reaches the caller the same way as a
    // refusal and does not unwind through the window model's loop.
    try {
        outcome.gaveInput = Perform(action, options, outcome.failure);
    } catch (const std::exception& e) {
        outcome.failure = e.what();
    }
    // A failure outranks input already given, so a caller never sees both at once.
    if (!outcome.failure.empty()) outcome.gaveInput = false;
    return outcome;
}

}  // namespace luma::host
