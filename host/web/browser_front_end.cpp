// The module lumetra-web.so: the browser front end behind its one export.
#include "host/web/browser_front_end.h"

#include <cstdlib>
#include <iostream>

#include "error/error.h"
#include "host/web/access_token.h"
#include "host/web/browser_launch.h"
#include "host/web/sheet_server.h"

namespace luma::host::web {
namespace {

class SheetFrontEnd final : public BrowserFrontEnd {
  public:
    explicit SheetFrontEnd(const BrowserFrontEndOptions& options);
    ~SheetFrontEnd() override { Finish(); }

    std::shared_ptr<luma::windows::InputSource> Source() const override { return source_; }
    std::string Address() const override { return server_ ? server_->Address() : std::string(); }
    void Finish() override;

  private:
    std::shared_ptr<luma::windows::ThreadedInputSource> source_;
    std::unique_ptr<SheetServer> server_;
    std::ostream* out_;
};

SheetFrontEnd::SheetFrontEnd(const BrowserFrontEndOptions& options)
    : source_(std::make_shared<luma::windows::ThreadedInputSource>()),
      out_(options.out ? options.out : &std::cout) {
    SheetServerOptions serverOptions;
    serverOptions.port = options.port;
    serverOptions.token = MakeAccessToken();
    serverOptions.language = options.language;
    if (const char* home = std::getenv("HOME"); home && *home)
        serverOptions.fileRoots.emplace_back(home);
    if (!options.stateDir.empty()) serverOptions.fileRoots.push_back(options.stateDir);
    server_ = std::make_unique<SheetServer>(source_, serverOptions);
    server_->Start();
    *out_ << "Open " << server_->Address()
          << " in a browser on this machine to change the settings.\n"
          << "The address is only for you: keep it private. The window stays open until OK or "
             "Cancel.\n";
    out_->flush();
    if (OpenInDesktopBrowser(server_->Address()))
        *out_ << "Opened it in the desktop's browser.\n" << std::flush;
}

void SheetFrontEnd::Finish() {
    if (!server_) return;
    source_->Close();
    server_->Stop(std::chrono::seconds(2));
    if (server_->IdleExpired())
        std::cerr
            << "lumetra: no request from the browser for 15 minutes: the sheet was cancelled\n";
    server_.reset();
}

}  // namespace
}  // namespace luma::host::web

extern "C" [[gnu::visibility("default")]] luma::host::web::BrowserFrontEnd*
LumetraStartBrowserFrontEnd(const luma::host::web::BrowserFrontEndOptions& options) {
    return new luma::host::web::SheetFrontEnd(options);
}
