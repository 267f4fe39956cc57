// The browser front end of the window model: a small HTTP server on the
// loopback interface that shows the open windows to a browser and hands what
// the person does there to the UI thread, as the same action lines a script
// gives (host/properties/ui_script.h), run by the same executor.
//
// The model stays the one source of truth: every answer is read from it on
// the UI thread (through ThreadedInputSource::Run), the page only draws it.
// Every request must carry the access token as the first part of its path
// (http://127.0.0.1:PORT/TOKEN/...), otherwise it gets 403.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/web/file_roots.h"
#include "host/web/idle_timeout.h"
#include "platform/ui_automation.h"

namespace httplib {
class Server;
}

namespace luma::host::web {

struct SheetServerOptions {
    int port = 0;                                  // 0: a free one
    std::string token;                             // MakeAccessToken()
    std::vector<std::filesystem::path> fileRoots;  // what the file chooser may show
    std::string language = "en";                   // the page's own texts: "en" or "ja"
    std::chrono::steady_clock::duration idleLimit = std::chrono::minutes(15);
    IdleTimeout::Now now;  // the clock of the idle limit (tests give their own)
};

class SheetServer {
  public:
    SheetServer(std::shared_ptr<luma::windows::ThreadedInputSource> source,
                SheetServerOptions options);
    ~SheetServer();
    SheetServer(const SheetServer&) = delete;
    SheetServer& operator=(const SheetServer&) = delete;

    // Binds 127.0.0.1 and serves from a thread of its own. Throws
    // luma::Error (System) when the port cannot be had.
    void Start();
    // Stops serving and waits for the threads. Safe to call twice. With a
    // grace time, the page first gets up to that long to learn that the sheet
    // has ended (its next look at the state says so), so it can tell the person.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0));

    int Port() const { return port_; }
    // The address to open, token included.
    std::string Address() const;

    // Closes the input source (so the windows close as Escape closes them)
    // when the idle limit has passed; true then. The server's own watch calls
    // this every second.
    bool CheckIdle();
    bool IdleExpired() const { return idleExpired_; }

  private:
    void Routes();
    void Watch();

    std::shared_ptr<luma::windows::ThreadedInputSource> source_;
    SheetServerOptions options_;
    FileRoots roots_;
    IdleTimeout idle_;
    std::unique_ptr<httplib::Server> server_;
    std::thread serving_;
    std::thread watching_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool stopping_ = false;
    bool endShown_ = false;  // a page was told that the sheet has ended
    std::atomic<bool> idleExpired_{false};
    int port_ = 0;
};

}  // namespace luma::host::web
