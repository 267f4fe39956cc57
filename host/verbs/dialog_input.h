// Who works a verb's dialog (properties, ports configure): the script when
// one is given, else a person in a browser (host/web), whose address is
// printed when the dialog is about to open.
#pragma once

#include <memory>
#include <string>

#include "host/core/host_context.h"
#include "host/properties/ui_script_runner.h"
#include "host/verbs/script_session.h"

namespace luma::host {

namespace web {
class BrowserFrontEnd;
}

struct DialogInputOptions {
    std::string script;    // empty: the browser
    std::string shots;     // with a script only
    int port = 0;          // the browser's port on 127.0.0.1 (0: a free one)
    std::string language;  // "en", "ja" or empty: the user's
};

// The script, read and parsed (or null for the browser); throws luma::Error
// for a script that cannot be used, or --shots without a script.
std::shared_ptr<ScriptRunner> PrepareDialogScript(const DialogInputOptions& options);

// While one lives the script or the browser is the model's input source.
class DialogInput {
  public:
    DialogInput(std::shared_ptr<ScriptRunner> runner, const HostContext& context,
                const DialogInputOptions& options);
    ~DialogInput();
    DialogInput(const DialogInput&) = delete;
    DialogInput& operator=(const DialogInput&) = delete;
    // After the dialog: ends the browser's server; throws luma::Error when
    // an action of the script failed.
    void Finish();

  private:
    std::shared_ptr<ScriptRunner> runner_;
    std::unique_ptr<ScriptInput> script_;
    std::unique_ptr<web::BrowserFrontEnd> browser_;
};

}  // namespace luma::host
