#include "host/verbs/dialog_input.h"

#include "error/error.h"
#include "host/web/browser_front_end.h"
#include "platform/language.h"

namespace luma::host {

std::shared_ptr<ScriptRunner> PrepareDialogScript(const DialogInputOptions& options) {
    if (!options.script.empty()) return PrepareScript(options.script, options.shots);
    if (!options.shots.empty())
        throw Error::Usage(
            "--shots takes the pictures a script's `shot` lines ask for: give --script too");
    return nullptr;
}

DialogInput::DialogInput(std::shared_ptr<ScriptRunner> runner, const HostContext& context,
                         const DialogInputOptions& options)
    : runner_(std::move(runner)) {
    if (runner_) {
        script_ = std::make_unique<ScriptInput>(runner_);
        return;
    }
    web::BrowserFrontEndOptions browser;
    browser.port = options.port;
    browser.stateDir = context.stateDir;
    bool japanese = options.language.empty() ? GetUserDefaultUILanguage() == LANG_ID_JAPANESE
                                             : options.language == "ja";
    browser.language = japanese ? "ja" : "en";
    browser_ = std::make_unique<web::BrowserFrontEnd>(browser);
    luma::windows::SetInputSource(browser_->Source());
}

DialogInput::~DialogInput() {
    if (browser_) {
        luma::windows::SetInputSource(nullptr);
        browser_->Finish();
    }
}

void DialogInput::Finish() {
    if (browser_) {
        luma::windows::SetInputSource(nullptr);
        browser_->Finish();
    }
    if (script_) script_->ThrowIfFailed();
}

}  // namespace luma::host
