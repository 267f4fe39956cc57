// `lumetra properties` without a script: the sheet is shown in a browser.
// Started before the sheet opens, it starts the server on 127.0.0.1, prints
// the address (and opens it on a desktop); the sheet then runs with Source()
// as its input, until OK or Cancel, or until nobody has asked for 15 minutes.
//
// The program reaches it through the module lumetra-web.so beside the
// plug-ins (host/web/module_export.cpp), with the HTTP library and the TLS
// and compression libraries that come with it: loading those costs every
// start of the program some milliseconds, and only a person at a browser
// needs them. The program opens the module when a dialog is shown in a
// browser (host/verbs/dialog_input.cpp) and calls its one export.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "host/web/idle_timeout.h"
#include "host/web/session_end.h"
#include "host/web/sheet_server.h"
#include "platform/ui_automation.h"

namespace luma::host::web {

struct BrowserFrontEndOptions {
    int port = 0;                    // 0: a free one
    std::filesystem::path stateDir;  // the file chooser shows it and the home folder
    std::string language = "en";
    std::ostream* out = nullptr;  // where the address goes (standard output when null)
    std::string backTo;           // the page the sheet was opened from (lumetra-app's)
    IdleTimeout::Now now;         // the idle limit's clock (tests give their own)
    std::vector<FieldRange> fieldRanges;
};

class BrowserFrontEnd {
  public:
    // Without Finish(): the page learns that nothing was saved.
    virtual ~BrowserFrontEnd() = default;

    virtual std::shared_ptr<luma::windows::InputSource> Source() const = 0;
    virtual std::string Address() const = 0;
    // After the sheet: no more input; the page shows itself closing.
    virtual void CloseInput() = 0;
    // Tells the page how the sheet ended, gives it a moment to learn it and
    // stops the server; says so when the sheet ended for want of requests.
    // Safe to call twice (the first end stands).
    virtual void Finish(const SessionEnd& end) = 0;
};

// A running front end. Throws luma::Error when the server cannot start.
std::unique_ptr<BrowserFrontEnd> StartBrowserFrontEnd(const BrowserFrontEndOptions& options);

// The module's export, StartBrowserFrontEnd as a function the program looks
// up by name: the front end it returns is the caller's.
inline constexpr char kStartBrowserFrontEnd[] = "LumetraStartBrowserFrontEnd";
using StartBrowserFrontEndProc = BrowserFrontEnd* (*)(const BrowserFrontEndOptions& options);

}  // namespace luma::host::web
