// Who works a verb's dialog (properties, ports configure): the script when
// one is given, else a person in a browser (host/web), whose address is
// printed when the dialog is about to open.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/core/host_context.h"
#include "host/properties/ui_script_runner.h"
#include "host/verbs/script_session.h"
#include "host/web/session_end.h"
#include "host/web/sheet_server.h"

namespace luma::host {

namespace web {
class BrowserFrontEnd;
}

struct DialogInputOptions {
    std::string script;    // empty: the browser
    std::string shots;     // with a script only
    int port = 0;          // the browser's port on 127.0.0.1 (0: a free one)
    std::string language;  // "en", "ja" or empty: the user's
    std::string backTo;    // the browser's page links it once the dialog has ended
    std::vector<web::FieldRange> fieldRanges;  // for the browser's page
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
    // After the dialog: no more input (the browser's page shows itself
    // closing); throws luma::Error when an action of the script failed.
    void DialogEnded();
    // What became of the changes, for the browser's page; then its server
    // ends. Without it (an exception on the way) the page says nothing was saved.
    void Finish(const web::SessionEnd& end);

  private:
    std::shared_ptr<ScriptRunner> runner_;
    std::unique_ptr<ScriptInput> script_;
    std::unique_ptr<web::BrowserFrontEnd> browser_;
};

}  // namespace luma::host
