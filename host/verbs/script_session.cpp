#include "host/verbs/script_session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "error/error.h"
#include "host/properties/ui_script.h"
#include "platform/ui_automation.h"

namespace luma::host {
namespace {

std::string ReadScriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error::Input("cannot read the script " + path);
    std::string text;
    char buffer[4096];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (text.size() > kLongestScript)
            throw Error::Input("the script " + path + " is longer than 1 MiB");
    }
    if (in.bad()) throw Error::Input("cannot read the script " + path);
    return text;
}

// Lines of standard input, read when the windows wait for the next action,
// so that a person at a terminal sees each dump before typing on. A line
// longer than the language allows is cut just past the bound (the parser
// then refuses it); the whole input is bounded like a script file.
ScriptRunner::LineSource StandardInputLines() {
    auto total = std::make_shared<std::size_t>(0);
    return [total]() -> std::optional<std::string> {
        std::string line;
        int c = 0;
        bool any = false;
        while ((c = std::cin.get()) != EOF) {
            any = true;
            if (++*total > kLongestScript) return std::nullopt;
            if (c == '\n') return line;
            if (line.size() <= kLongestScriptLine) line.push_back(static_cast<char>(c));
        }
        if (!any) return std::nullopt;
        return line;
    };
}

}  // namespace

std::shared_ptr<ScriptRunner> PrepareScript(const std::string& path, const std::string& shots) {
    if (!shots.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(shots, ec);
        if (ec)
            throw Error::System("cannot make the pictures folder " + shots + ": " + ec.message());
    }
    ScriptRunnerOptions options;
    if (!shots.empty()) options.shotsDir = shots;
    options.dumpLine = [](const std::string& line) {
        std::cout << line << "\n";
        std::cout.flush();
    };
    // A script file is checked whole before the dialog opens; standard input
    // is taken line by line, as it is typed.
    if (path.empty() || path == "-")
        return std::make_shared<ScriptRunner>(StandardInputLines(), options);
    const std::string script = ReadScriptFile(path);
    std::vector<ScriptAction> actions;
    try {
        actions = ParseScript(script);
    } catch (const Error& e) {
        throw Error(e.Kind(), "script " + e.Text());
    }
    return std::make_shared<ScriptRunner>(std::move(actions), options);
}

ScriptInput::ScriptInput(std::shared_ptr<ScriptRunner> runner) : runner_(std::move(runner)) {
    luma::windows::SetInputSource(runner_);
}

ScriptInput::~ScriptInput() { luma::windows::SetInputSource(nullptr); }

void ScriptInput::ThrowIfFailed() const {
    if (const auto& failure = runner_->Failure())
        throw Error(failure->Kind(), "script " + failure->Text());
}

}  // namespace luma::host
