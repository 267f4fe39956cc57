// `lumetra properties` without a script: the sheet is shown in a browser.
// Started before the sheet opens, it starts the server on 127.0.0.1, prints
// the address (and opens it on a desktop); the sheet then runs with Source()
// as its input, until OK or Cancel, or until nobody has asked for 15 minutes.
//
// The front end lives in a module of its own, lumetra-web.so beside the
// plug-ins, with the HTTP library and the TLS and compression libraries that
// come with it: loading those costs every start of the program some
// milliseconds, and only a person at a browser needs them. The program
// opens the module when a dialog is shown in a browser
// (host/verbs/dialog_input.cpp) and calls its one export.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/ui_automation.h"

namespace luma::host::web {

struct BrowserFrontEndOptions {
    int port = 0;                    // 0: a free one
    std::filesystem::path stateDir;  // the file chooser shows it and the home folder
    std::string language = "en";
    std::ostream* out = nullptr;  // where the address goes (standard output when null)
};

class BrowserFrontEnd {
  public:
    virtual ~BrowserFrontEnd() = default;
    virtual std::shared_ptr<luma::windows::InputSource> Source() const = 0;
    virtual std::string Address() const = 0;
    // After the sheet: refuses further requests and stops the server; says
    // so when the sheet ended for want of requests.
    virtual void Finish() = 0;
};

// The module's export: a running front end, owned by the caller. Throws
// luma::Error when the server cannot start.
inline constexpr char kStartBrowserFrontEnd[] = "LumetraStartBrowserFrontEnd";
using StartBrowserFrontEndProc = BrowserFrontEnd* (*)(const BrowserFrontEndOptions& options);

}  // namespace luma::host::web
