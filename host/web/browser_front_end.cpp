/*
 * Runs one browser session for a sheet: the constructor gathers the token, the folders and the
 * other options, starts the server and prints its address. The server and the caller of Source()
 * share one input source. Finish ends the session and drops the server; a null server_ then tells
 * the other methods that it is over. The destructor goes through Finish too, so a session nobody
 * ended is reported as failed.
 */
#include "host/web/browser_front_end.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "error/error.h"
#include "host/web/access_token.h"
#include "host/web/browser_launch.h"
#include "host/web/sheet_server.h"

namespace luma::host::web {
namespace {

// What the page may offer as a link back: a web address and nothing else
// (no script, no spaces or quotes that could end it).
bool IsWebAddress(const std::string& address) {
    if (address.size() > 2048) return false;
    if (address.rfind("http://", 0) != 0 && address.rfind("https://", 0) != 0) return false;
    // Works for either kind of char: a byte above 0x7f is negative when char is signed and fails
    // the first test, and fails the second when it is not.
    return std::all_of(address.begin(), address.end(), [](char c) {
        return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != '<' && c != '>' && c != '\\';
    });
}

class SheetFrontEnd final : public BrowserFrontEnd {
  public:
    explicit SheetFrontEnd(const BrowserFrontEndOptions& options);
    ~SheetFrontEnd() override {
        Finish({SessionEnd::Kind::Failed, "lumetra stopped before the changes were saved"});
    }

    std::shared_ptr<luma::windows::InputSource> Source() const override { return source_; }
    std::string Address() const override { return server_ ? server_->Address() : std::string(); }
    void CloseInput() override {
        if (server_) server_->CloseInput();
    }
    void Finish(const SessionEnd& end) override;

  private:
    std::shared_ptr<luma::windows::ThreadedInputSource> source_;
    std::unique_ptr<SheetServer> server_;
    std::ostream* out_;
};

SheetFrontEnd::SheetFrontEnd(const BrowserFrontEndOptions& options)
    : source_(std::make_shared<luma::windows::ThreadedInputSource>()),
      out_(options.out ? options.out : &std::cout) {
    // Checked before the server exists, so a refused address leaves nothing to stop.
    if (!options.backTo.empty() && !IsWebAddress(options.backTo))
        throw Error::Usage("--back-to takes an http:// or https:// address, not \"" +
                           options.backTo + "\"");
    SheetServerOptions serverOptions;
    serverOptions.port = options.port;
    serverOptions.token = MakeAccessToken();
    serverOptions.language = options.language;
    serverOptions.backTo = options.backTo;
    serverOptions.now = options.now;
    serverOptions.fieldRanges = options.fieldRanges;
    // An unset or empty HOME adds no root.
    if (const char* home = std::getenv("HOME"); home && *home)
        serverOptions.fileRoots.emplace_back(home);
    if (!options.stateDir.empty()) serverOptions.fileRoots.push_back(options.stateDir);
    server_ = std::make_unique<SheetServer>(source_, serverOptions);
    server_->Start();
    *out_ << "Open " << server_->Address()
          << " in a browser on this machine to change the settings.\n"
          << "The address is only for you: keep it private. The window stays open until OK or "
             "Cancel.\n";
    // The sheet now waits for the person, so the address must not stay in a buffer.
    out_->flush();
    if (OpenInDesktopBrowser(server_->Address()))
        *out_ << "Opened it in the desktop's browser.\n" << std::flush;
}

void SheetFrontEnd::Finish(const SessionEnd& end) {
    if (!server_) return;
    // End comes before Stop, so that the page can still learn how the sheet ended; IdleExpired is
    // read before the reset destroys the server.
    server_->End(end);
    server_->Stop(std::chrono::seconds(2));
    if (server_->IdleExpired())
        std::cerr
            << "lumetra: no request from the browser for 15 minutes: the sheet was cancelled\n";
    server_.reset();
}

}  // namespace

std::unique_ptr<BrowserFrontEnd> StartBrowserFrontEnd(const BrowserFrontEndOptions& options) {
    return std::make_unique<SheetFrontEnd>(options);
}

}  // namespace luma::host::web
