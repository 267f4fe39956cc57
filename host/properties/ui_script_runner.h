// Runs a parsed script against the window model: the model's modal loops
// call Idle() whenever they are at rest, and each call hands over the next
// person's action (after the actions that only look or arm answers: dump,
// shot, answer). When the script is used up, or an action fails, Idle()
// says so and the open windows close as Escape would close them.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/properties/ui_script.h"
#include "platform/ui_automation.h"

namespace luma::host {

struct ScriptRunnerOptions {
    // Where `shot NAME` writes NAME.png; without it `shot` is an error.
    std::optional<std::filesystem::path> shotsDir;
    // Receives each `dump` line (without the newline).
    std::function<void(const std::string&)> dumpLine;
};

// One action on the windows as they are now, on the thread that runs them
// (for a front end that takes actions one by one, inside
// ThreadedInputSource::Run). True when it gave input the model must handle
// before the next action. Throws luma::Error when the action was not taken
// (Refused, with the window model's own words where it gave any).
bool PerformAction(const ScriptAction& action, const ScriptRunnerOptions& options);

class ScriptRunner : public luma::windows::InputSource {
  public:
    ScriptRunner(std::vector<ScriptAction> actions, ScriptRunnerOptions options);
    // Lines read one at a time, when the windows wait for the next action
    // (a person typing at a terminal); nothing means the end.
    using LineSource = std::function<std::optional<std::string>()>;
    ScriptRunner(LineSource lines, ScriptRunnerOptions options);
    bool Idle() override;

    // The first action that failed or line that did not parse, "line N: ...".
    const std::optional<luma::Error>& Failure() const { return failure_; }
    // True once every action ran.
    bool Finished() const { return next_ >= actions_.size() && !lines_; }

  private:
    // The next action: from the list, else from the line source.
    std::optional<ScriptAction> Next();

    std::vector<ScriptAction> actions_;
    LineSource lines_;
    int linesRead_ = 0;
    ScriptRunnerOptions options_;
    std::size_t next_ = 0;
    std::optional<luma::Error> failure_;
};

}  // namespace luma::host
