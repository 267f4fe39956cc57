// `lumetra properties` without a script: the sheet is shown in a browser.
// Made before the sheet opens, it starts the server on 127.0.0.1, prints the
// address (and opens it on a desktop); the sheet then runs with Source() as
// its input, until OK or Cancel, or until nobody has asked for 15 minutes.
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
    // Throws luma::Error when the server cannot start.
    explicit BrowserFrontEnd(const BrowserFrontEndOptions& options);
    ~BrowserFrontEnd();
    BrowserFrontEnd(const BrowserFrontEnd&) = delete;
    BrowserFrontEnd& operator=(const BrowserFrontEnd&) = delete;

    std::shared_ptr<luma::windows::InputSource> Source() const { return source_; }
    std::string Address() const;
    // After the sheet: no more input; the page shows itself closing.
    void CloseInput();
    // Tells the page how the sheet ended, gives it a moment to learn it and
    // stops the server; says so when the sheet ended for want of requests.
    // Safe to call twice (the first end stands).
    void Finish(const SessionEnd& end);

  private:
    std::shared_ptr<luma::windows::ThreadedInputSource> source_;
    std::unique_ptr<SheetServer> server_;
    std::ostream* out_;
};

}  // namespace luma::host::web
