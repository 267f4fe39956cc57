// `lumetra properties` without a script: the sheet is shown in a browser.
// Made before the sheet opens, it starts the server on 127.0.0.1, prints the
// address (and opens it on a desktop); the sheet then runs with Source() as
// its input, until OK or Cancel, or until nobody has asked for 15 minutes.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/ui_automation.h"

namespace luma::host::web {

class SheetServer;

struct BrowserFrontEndOptions {
    int port = 0;                    // 0: a free one
    std::filesystem::path stateDir;  // the file chooser shows it and the home folder
    std::string language = "en";
    std::ostream* out = nullptr;  // where the address goes (standard output when null)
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
    // After the sheet: refuses further requests and stops the server; says
    // so when the sheet ended for want of requests.
    void Finish();

  private:
    std::shared_ptr<luma::windows::ThreadedInputSource> source_;
    std::unique_ptr<SheetServer> server_;
    std::ostream* out_;
};

}  // namespace luma::host::web
