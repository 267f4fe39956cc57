// A script that drives the window model for a verb (properties, ports
// configure): read from a file or standard input, parsed, and run while the
// verb's dialog is open.
#pragma once

#include <memory>
#include <string>

#include "host/properties/ui_script_runner.h"

namespace luma::host {

// The script at `path` ready to run (a file is checked whole first; "-"
// or empty: standard input, taken line by line as it is typed); `shots`
// is the pictures folder (made when missing; empty: none). Throws
// luma::Error for a script that cannot be read or parsed.
std::shared_ptr<ScriptRunner> PrepareScript(const std::string& path, const std::string& shots);

// While one lives the script is the model's input source.
class ScriptInput {
  public:
    explicit ScriptInput(std::shared_ptr<ScriptRunner> runner);
    ~ScriptInput();
    ScriptInput(const ScriptInput&) = delete;
    ScriptInput& operator=(const ScriptInput&) = delete;
    // Throws luma::Error when an action of the script failed.
    void ThrowIfFailed() const;

  private:
    std::shared_ptr<ScriptRunner> runner_;
};

}  // namespace luma::host
