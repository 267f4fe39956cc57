#include "host/verbs/script_session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "host/core/command_error.h"
#include "host/properties/ui_script.h"
#include "platform/ui_automation.h"

namespace luma::host {
namespace {

std::string ReadScript(const std::string& path) {
    std::string text;
    if (path.empty() || path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw CommandError("cannot read the script " + path);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) throw CommandError("cannot read the script " + path);
    }
    if (text.size() > kLongestScript) throw CommandError("the script " + path + " is longer than 1 MiB");
    return text;
}

}  // namespace

std::shared_ptr<ScriptRunner> PrepareScript(const std::string& path, const std::string& shots) {
    if (!shots.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(shots, ec);
        if (ec) throw CommandError("cannot make the pictures folder " + shots + ": " + ec.message());
    }
    auto parsed = ParseScript(ReadScript(path));
    if (parsed.error) throw CommandError("script " + parsed.error->Text());
    ScriptRunnerOptions options;
    if (!shots.empty()) options.shotsDir = shots;
    options.dumpLine = [](const std::string& line) {
        std::cout << line << "\n";
        std::cout.flush();
    };
    return std::make_shared<ScriptRunner>(std::move(parsed.actions), options);
}

ScriptInput::ScriptInput(std::shared_ptr<ScriptRunner> runner) : runner_(std::move(runner)) {
    luma::windows::SetInputSource(runner_);
}

ScriptInput::~ScriptInput() { luma::windows::SetInputSource(nullptr); }

void ScriptInput::ThrowIfFailed() const {
    if (runner_->Error()) throw CommandError("script " + runner_->Error()->Text());
}

}  // namespace luma::host
