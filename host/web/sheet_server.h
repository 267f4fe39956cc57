// The browser front end of the window model: a small HTTP server on the
// loopback interface that shows the open windows to a browser and hands what
// the person does there to the UI thread, as the same action lines a script
// gives (host/properties/ui_script.h), run by the same executor.
//
// The model stays the one source of truth: every answer is read from it on
// the UI thread (through ThreadedInputSource::Run), the page only draws it.
// Every request must carry the access token as the first part of its path
// (http://127.0.0.1:PORT/TOKEN/...), otherwise it gets 403 (gated_server.h).
//
// The page keeps one request open on `session`, answered when something it
// must show changes: a minute before the idle limit, and the end of the
// dialog with what became of the changes. A server that goes away closes it,
// so the page learns that too at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/web/file_roots.h"
#include "host/web/idle_timeout.h"
#include "host/web/picture_updates.h"
#include "host/web/session_end.h"
#include "platform/ui_automation.h"

namespace luma::host::web {

// A field whose allowed values its dialog shows nowhere (the sheets' fields
// have labels that say them): the page says them when the field is refused.
struct FieldRange {
    int id = 0;
    long long lowest = 0;
    long long highest = 0;
};

struct SheetServerOptions {
    int port = 0;                                  // 0: a free one
    std::string token;                             // MakeAccessToken()
    std::vector<std::filesystem::path> fileRoots;  // what the file chooser may show
    std::string language = "en";                   // the page's own texts: "en" or "ja"
    std::chrono::steady_clock::duration idleLimit = std::chrono::minutes(15);
    IdleTimeout::Now now;  // the clock of the idle limit (tests give their own)
    std::string backTo;    // the page the sheet was opened from, linked once it has ended
    std::vector<FieldRange> fieldRanges;
};

class GatedServer;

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
    // grace time, the page first gets up to that long to learn how the sheet
    // ended (after End()), so it can tell the person.
    void Stop(std::chrono::milliseconds grace = std::chrono::milliseconds(0));

    int Port() const { return port_; }
    // The address to open, token included.
    std::string Address() const;

    // The dialog is over: no more input reaches the model, and the page shows
    // itself closing until End() says how it ended.
    void CloseInput();
    // How the dialog ended, for the page (a sheet cancelled because the idle
    // limit passed is told as timed out).
    void End(const SessionEnd& end);

    // Closes the input source (so the windows close as Escape closes them)
    // when the idle limit has passed; true then. The server's own watch calls
    // this every second, and also notes when the last minute begins.
    bool CheckIdle();
    bool IdleExpired() const { return idleExpired_; }

  private:
    void Routes();
    void Watch();
    // What the page's `session` request is told; with the session lock held.
    nlohmann::json SessionNow() const;
    // A page's actions carry its name and count (`page`, `n`), its looks the
    // count they follow (`after`): sent together, the looks still see the
    // model only once that action is done.
    void Handled(const std::string& page, const std::string& count);
    void AwaitHandled(const std::string& page, const std::string& after);
    void Changed();  // with the session lock held

    std::shared_ptr<luma::windows::ThreadedInputSource> source_;
    SheetServerOptions options_;
    FileRoots roots_;
    IdleTimeout idle_;
    std::unique_ptr<GatedServer> server_;
    std::thread serving_;
    std::thread watching_;
    // The session as the page sees it; every change wakes the page's request.
    mutable std::mutex sessionMutex_;
    std::condition_variable sessionChanged_;
    std::uint64_t version_ = 1;
    bool stopping_ = false;
    bool inputClosed_ = false;
    bool lastMinute_ = false;
    std::optional<SessionEnd> end_;
    std::map<std::string, std::uint64_t> handled_;  // each page's last action done
    PictureUpdates pictures_;
    bool endShown_ = false;  // a page was told how the sheet ended
    std::atomic<bool> idleExpired_{false};
    int port_ = 0;
};

}  // namespace luma::host::web
