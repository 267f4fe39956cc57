#include "host/web/sheet_server.h"

#include <httplib.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>

#include "error/error.h"
#include "host/web/access_token.h"
#include "host/web/gated_server.h"
#include "host/web/page_assets.h"
#include "host/web/picture_updates.h"
#include "host/web/png_bytes.h"
#include "host/web/window_session.h"

namespace luma::host::web {
namespace {

namespace windows = luma::windows;

constexpr std::size_t kLongestRequestBody = 8192;
constexpr const char* kJson = "application/json; charset=utf-8";
// The page is told when the idle limit is this near.
constexpr auto kLastMinute = std::chrono::minutes(1);
// How long the page's `session` request is held when nothing changes.
constexpr auto kLongestSessionWait = std::chrono::seconds(25);
// How long a look waits for the action it follows (which may never come).
constexpr auto kLongestActionWait = std::chrono::seconds(2);
// Pages remembered by their actions' count (a tab opened again is a new page).
constexpr std::size_t kMostPages = 16;

std::optional<std::uint64_t> Count(const std::string& text) {
    std::uint64_t count = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return count;
}

void Reply(httplib::Response& response, int status, const nlohmann::json& body) {
    response.status = status;
    response.set_content(body.dump(), kJson);
}

// The front end's one translation of a failure: the status by its kind, the
// text as the page's message.
int StatusFor(const Error& error) {
    switch (error.Kind()) {
        case ErrorKind::Usage:
            return 400;
        case ErrorKind::Denied:
            return 403;
        default:
            return 422;  // the action was not taken
    }
}

void ReplyFailure(httplib::Response& response, const Error& error) {
    Reply(response, StatusFor(error), {{"error", error.Text()}});
}

// What a step on the UI thread failed with, if anything.
template <typename Step>
std::optional<Error> Failure(Step step) {
    try {
        step();
    } catch (const Error& e) {
        return e;
    }
    return std::nullopt;
}

// A refusal after which the connection closes, because what came with the
// request (a body too long, or one where none belongs) is not read.
httplib::Server::HandlerResponse RefuseUnread(httplib::Response& response, int status,
                                              const char* why) {
    response.status = status;
    response.set_header("Connection", "close");
    response.set_content(std::string(why) + "\n", "text/plain; charset=utf-8");
    GatedServer::CloseAfterReply();
    return httplib::Server::HandlerResponse::Handled;
}

// The part of the path after "/TOKEN/", or nullopt when the token is wrong.
std::optional<std::string> AfterToken(const std::string& path, const std::string& token) {
    // The 2 counts the slashes on both sides of the token: with 32 digits the path needs at least
    // 34 characters. This also keeps the index of the second slash in range.
    if (path.size() < token.size() + 2 || path[0] != '/') return std::nullopt;
    if (!TokenMatches(std::string_view(path).substr(1, token.size()), token)) return std::nullopt;
    if (path[token.size() + 1] != '/') return std::nullopt;
    // "/TOKEN/state" gives "state". "/TOKEN/" gives an empty string, which still counts as a match
    // because the optional holds a value.
    return path.substr(token.size() + 2);
}

// The body's length as its header gives it (0 without one); nullopt for one
// that is no number.
std::optional<std::uint64_t> DeclaredLength(const httplib::Request& request) {
    if (!request.has_header("Content-Length")) return 0;
    const std::string text = request.get_header_value("Content-Length");
    std::uint64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return length;
}

// The whole body, chunked or not, when it is no longer than the limit;
// nullopt (the rest left unread) otherwise.
std::optional<std::string> ReadShortBody(const httplib::ContentReader& reader) {
    std::string body;
    bool tooLong = false;
    const bool read = reader([&](const char* data, std::size_t length) {
        if (body.size() + length > kLongestRequestBody) {
            tooLong = true;
            return false;
        }
        body.append(data, length);
        return true;
    });
    if (!read || tooLong) return std::nullopt;
    return body;
}

// The route of a POST: its body read within the limit, or 413.
httplib::Server::HandlerWithContentReader WithShortBody(
    std::function<void(const httplib::Request&, const std::string&, httplib::Response&)> route) {
    return [route = std::move(route)](const httplib::Request& request, httplib::Response& response,
                                      const httplib::ContentReader& reader) {
        auto body = ReadShortBody(reader);
        if (!body) {
            RefuseUnread(response, 413, "413 Payload Too Large: at most 8192 bytes");
            return;
        }
        route(request, *body, response);
    };
}

}  // namespace

SheetServer::SheetServer(std::shared_ptr<windows::ThreadedInputSource> source,
                         SheetServerOptions options)
    : source_(std::move(source)),
      options_(std::move(options)),
      roots_(options_.fileRoots),
      idle_(options_.idleLimit, options_.now),
      server_(std::make_unique<GatedServer>(options_.token)) {}

// A std::thread that is still joinable when destroyed ends the program, so both must be joined
// first.
SheetServer::~SheetServer() { Stop(); }

// Only useful after a successful Start; until then the port in it is 0.
std::string SheetServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + options_.token + "/";
}

void SheetServer::Start() {
    if (options_.token.empty()) throw Error::System("no access token");
    Routes();
    server_->set_payload_max_length(kLongestRequestBody);
    // The library's default lets a second listener share the port (SO_REUSEPORT),
    // which would hand some of the person's requests to another program of the
    // same user: only take a port nobody listens on.
    server_->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (options_.port > 0) {
        port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
    } else {
        port_ = server_->bind_to_any_port("127.0.0.1");
    }
    if (port_ <= 0) {
        port_ = 0;
        throw Error::System(options_.port > 0
                                ? "cannot listen on 127.0.0.1 port " + std::to_string(options_.port)
                                : std::string("cannot listen on 127.0.0.1"));
    }
    try {
        server_->Open();
    } catch (const std::exception& e) {
        port_ = 0;
        throw Error::System(e.what());
    }
    idle_.Touch();
    serving_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop that came before the loop runs would be lost (and the loop never
    // end): return only once it runs.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    watching_ = std::thread([this] { Watch(); });
}

void SheetServer::Stop(std::chrono::milliseconds grace) {
    {
        std::unique_lock lock(sessionMutex_);
        if (serving_.joinable() && grace.count() > 0)
            sessionChanged_.wait_for(lock, grace, [this] { return endShown_; });
        stopping_ = true;
        Changed();
    }
    if (watching_.joinable()) watching_.join();
    if (serving_.joinable()) {
        server_->Close();
        serving_.join();
    }
}

void SheetServer::CloseInput() {
    source_->Close();
    std::lock_guard lock(sessionMutex_);
    inputClosed_ = true;
    Changed();
}

void SheetServer::End(const SessionEnd& end) {
    source_->Close();
    std::lock_guard lock(sessionMutex_);
    inputClosed_ = true;
    end_ = end;
    Changed();
}

void SheetServer::Handled(const std::string& page, const std::string& count) {
    const auto n = Count(count);
    if (page.empty() || page.size() > 64 || !n) return;
    std::lock_guard lock(sessionMutex_);
    if (handled_.size() >= kMostPages && !handled_.count(page)) handled_.clear();
    handled_[page] = std::max(handled_[page], *n);
    sessionChanged_.notify_all();
}

void SheetServer::AwaitHandled(const std::string& page, const std::string& after) {
    const auto n = Count(after);
    if (page.empty() || !n) return;
    std::unique_lock lock(sessionMutex_);
    sessionChanged_.wait_for(lock, kLongestActionWait, [&] {
        const auto found = handled_.find(page);
        return stopping_ || (found != handled_.end() && found->second >= *n);
    });
}

void SheetServer::Changed() {
    ++version_;
    sessionChanged_.notify_all();
}

nlohmann::json SheetServer::SessionNow() const {
    nlohmann::json session = {{"version", version_},
                              {"open", !inputClosed_},
                              {"end", nullptr},
                              {"closesIn", nullptr},
                              {"back", options_.backTo}};
    if (end_) {
        const bool timedOut = idleExpired_ && end_->kind == SessionEnd::Kind::Cancelled;
        session["end"] = {{"kind", timedOut ? "timeout" : SessionEndName(end_->kind)},
                          {"detail", end_->detail},
                          {"timedOut", idleExpired_.load()}};
    } else if (lastMinute_ && !inputClosed_) {
        session["closesIn"] = std::chrono::ceil<std::chrono::seconds>(idle_.Left()).count();
    }
    return session;
}

bool SheetServer::CheckIdle() {
    if (idleExpired_) return true;
    const auto left = idle_.Left();
    const bool expired = left == IdleTimeout::Clock::duration::zero();
    if (expired) {
        idleExpired_ = true;
        source_->Close();
    }
    // One change for the page: the last minute, or the end of it with the windows closing.
    std::lock_guard lock(sessionMutex_);
    const bool lastMinute = left <= kLastMinute;
    if (expired) inputClosed_ = true;
    if (expired || lastMinute != lastMinute_) {
        lastMinute_ = lastMinute;
        Changed();
    }
    return expired;
}

void SheetServer::Watch() {
    std::unique_lock lock(sessionMutex_);
    while (!stopping_) {
        sessionChanged_.wait_for(lock, std::chrono::seconds(1));
        if (stopping_) break;
        lock.unlock();
        bool expired = CheckIdle();
        lock.lock();
        if (expired) break;
    }
}

void SheetServer::Routes() {
    // Nothing is answered without the token; a request that has it keeps the
    // server from ending for want of requests, except the page's own wait for
    // news of the session, which is no sign that anybody is there.
    server_->set_pre_routing_handler([this](const httplib::Request& request,
                                            httplib::Response& response) {
        const auto rest = AfterToken(request.path, options_.token);
        if (!rest) {
            response.status = 403;
            response.set_content(std::string(kNeedsTokenText), "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        const auto length = DeclaredLength(request);
        if (!length || *length > kLongestRequestBody)
            return RefuseUnread(response, 413, "413 Payload Too Large: at most 8192 bytes");
        const bool hasBody = request.has_header("Transfer-Encoding") || *length > 0;
        if (hasBody && request.method != "POST")
            return RefuseUnread(response, 400, "400 Bad Request: no body belongs here");
        if (*rest != "session") idle_.Touch();
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header(
            "Content-Security-Policy",
            "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; script-src 'self'");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    const std::string base = "/" + options_.token + "/";

    server_->Get(base + "(|index\\.html|app\\.js|app\\.css)", [](const httplib::Request& request,
                                                                 httplib::Response& response) {
        std::string name = request.matches[1];
        if (name.empty()) name = "index.html";
        const PageAsset* asset = FindPageAsset(name);
        if (!asset) {
            response.status = 404;
            return;
        }
        response.set_content(std::string(asset->body), std::string(asset->contentType).c_str());
    });

    server_->Get(
        base + "state", [this](const httplib::Request& request, httplib::Response& response) {
            AwaitHandled(request.get_param_value("page"), request.get_param_value("after"));
            nlohmann::json windowsNow;
            bool ran = source_->Run([&windowsNow] { windowsNow = DescribeWindows(); });
            nlohmann::json ranges = nlohmann::json::object();
            for (const auto& field : options_.fieldRanges)
                ranges[std::to_string(field.id)] = {field.lowest, field.highest};
            Reply(response, 200,
                  {{"lang", options_.language},
                   {"ended", !ran},
                   {"ranges", ranges},
                   {"windows", ran ? windowsNow : nlohmann::json::array()}});
        });

    // Answered at once when the page has not seen the session as it is now
    // (`seen` is the version it last had), else when it changes, or after a while.
    server_->Get(
        base + "session", [this](const httplib::Request& request, httplib::Response& response) {
            const std::string seen = request.get_param_value("seen");
            std::unique_lock lock(sessionMutex_);
            sessionChanged_.wait_for(lock, kLongestSessionWait,
                                     [&] { return stopping_ || seen != std::to_string(version_); });
            nlohmann::json session = SessionNow();
            if (end_) {
                endShown_ = true;
                sessionChanged_.notify_all();
            }
            lock.unlock();
            Reply(response, 200, session);
        });

    // A page that names itself (`page`) and the picture it has (`since`) is
    // sent what changed since: X-Frame names the new picture, X-Window the
    // window, X-Size its size, X-Part where the part sent goes (204: nothing
    // changed). Anybody else gets the whole picture.
    server_->Get(base + "picture\\.png", [this](const httplib::Request& request,
                                                httplib::Response& response) {
        const std::string page = request.get_param_value("page");
        AwaitHandled(page, request.get_param_value("after"));
        windows::Picture picture;
        std::string window;
        bool drawn = false;
        source_->Run([&] { drawn = RenderTopmostForPage(picture, &window); });
        if (!drawn) {
            response.status = 404;
            return;
        }
        if (page.empty() || page.size() > 64) {
            const auto png = EncodePng(picture);
            if (!png) return Reply(response, 500, {{"error", "the picture cannot be encoded"}});
            return response.set_content(std::string(png->begin(), png->end()), "image/png");
        }
        const PictureUpdate update = pictures_.Next(page, Count(request.get_param_value("since")),
                                                    window, std::move(picture));
        response.set_header("X-Frame", std::to_string(update.frame));
        response.set_header("X-Window", window);
        response.set_header("X-Size",
                            std::to_string(update.width) + " " + std::to_string(update.height));
        response.set_header("X-Part",
                            std::to_string(update.left) + " " + std::to_string(update.top));
        if (update.part.width == 0) {
            response.status = 204;
            return;
        }
        const auto png = EncodePng(update.part);
        if (!png) return Reply(response, 500, {{"error", "the picture cannot be encoded"}});
        response.set_content(std::string(png->begin(), png->end()), "image/png");
    });

    server_->Post(
        base + "action",
        WithShortBody([this](const httplib::Request& request, const std::string& body,
                             httplib::Response& response) {
            // Done, however it went: the looks that follow it may come.
            struct Done {
                SheetServer* server;
                const httplib::Request& request;
                ~Done() {
                    server->Handled(request.get_param_value("page"), request.get_param_value("n"));
                }
            } done{this, request};
            ScriptAction action;
            try {
                action = ParsePersonAction(body);
            } catch (const Error& e) {
                return ReplyFailure(response, e);
            }
            std::optional<Error> failure;
            if (!source_->Run([&] { failure = Failure([&] { RunPersonAction(action); }); }))
                return Reply(response, 409, {{"error", "the sheet has ended"}});
            if (failure) return ReplyFailure(response, *failure);
            Reply(response, 200, {{"error", ""}});
        }));

    server_->Get(
        base + "files", [this](const httplib::Request& request, httplib::Response& response) {
            std::string folder = request.get_param_value("folder");
            if (folder.empty() && !roots_.Roots().empty()) folder = roots_.Roots().front().string();
            auto roots = nlohmann::json::array();
            for (const auto& root : roots_.Roots()) roots.push_back(root.string());
            std::optional<FileRoots::Listing> listing;
            try {
                listing = roots_.List(folder);
            } catch (const Error& e) {
                return Reply(response, StatusFor(e), {{"error", e.Text()}, {"roots", roots}});
            }
            auto entries = nlohmann::json::array();
            for (const auto& entry : listing->entries)
                entries.push_back({{"name", entry.name}, {"folder", entry.folder}});
            Reply(response, 200,
                  {{"folder", listing->folder.string()},
                   {"parent", listing->parent ? listing->parent->string() : std::string()},
                   {"entries", entries},
                   {"roots", roots}});
        });

    server_->Post(
        base + "choose", WithShortBody([this](const httplib::Request&, const std::string& body,
                                              httplib::Response& response) {
            auto resolved = roots_.Resolve(body);
            if (!resolved || std::filesystem::is_directory(*resolved))
                return Reply(
                    response, 403,
                    {{"error", "only files in your home and the state folder can be chosen"}});
            std::optional<Error> failure;
            if (!source_->Run([&] { failure = Failure([&] { ChooseFile(*resolved); }); }))
                return Reply(response, 409, {{"error", "the sheet has ended"}});
            if (failure) return ReplyFailure(response, *failure);
            Reply(response, 200, {{"error", ""}});
        }));

    // Any other POST is refused without reading its body.
    server_->Post(base + ".*", [](const httplib::Request&, httplib::Response& response,
                                  const httplib::ContentReader&) {
        RefuseUnread(response, 404, "404 Not Found");
    });
}

}  // namespace luma::host::web
