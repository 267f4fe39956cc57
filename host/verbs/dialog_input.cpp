/*
 * Feeds a verb's dialog from a parsed script or from a browser front end loaded out of a shared
 * module. PrepareDialogScript comes first, and the runner it returns decides the branch: null
 * means the browser. The caller then runs the dialog, calls DialogEnded to stop input and hands
 * the outcome to Finish.
 */
#include "host/verbs/dialog_input.h"

#include "error/error.h"
#include "host/web/browser_front_end.h"
#include "platform/language.h"
#include "platform/module.h"

namespace luma::host {
namespace {

constexpr char16_t kBrowserModule[] = u"lumetra-web.so";

}  // namespace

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
    // An empty language follows the user's interface language; a given one counts as Japanese only
    // if it is exactly "ja", and the rest become English.
    bool japanese = options.language.empty() ? GetUserDefaultUILanguage() == LANG_ID_JAPANESE
                                             : options.language == "ja";
    browser.language = japanese ? "ja" : "en";
    browser.backTo = options.backTo;
    browser.fieldRanges = options.fieldRanges;
    // The module stays loaded for the rest of the run: what it made (the input
    // source, an exception on its way) may outlive the front end.
    const HMODULE module = LoadLibraryW(kBrowserModule);
    const auto start = module ? reinterpret_cast<web::StartBrowserFrontEndProc>(
                                    GetProcAddress(module, web::kStartBrowserFrontEnd))
                              : nullptr;
    if (!start)
        throw Error::System(
            "cannot load the browser front end (lumetra-web.so, beside the plug-ins); a "
            "--script works the dialog without it");
    browser_.reset(start(browser));
    luma::windows::SetInputSource(browser_->Source());
}

DialogInput::~DialogInput() {
    // Covers an exception that skips DialogEnded. The members are destroyed after this body, so
    // the source is detached before its front end goes away.
    if (browser_) luma::windows::SetInputSource(nullptr);
}

void DialogInput::DialogEnded() {
    if (browser_) {
        // Detached before the input is closed, so the window model no longer holds a source that
        // is shutting down.
        luma::windows::SetInputSource(nullptr);
        browser_->CloseInput();
    }
    if (script_) script_->ThrowIfFailed();
}

void DialogInput::Finish(const web::SessionEnd& end) {
    if (browser_) browser_->Finish(end);
}

}  // namespace luma::host
