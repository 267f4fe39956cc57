#include "host/web/sheet_server.h"

#include <httplib.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "error/error.h"
#include "host/web/access_token.h"
#include "host/web/page_assets.h"
#include "host/web/png_bytes.h"
#include "host/web/window_session.h"

namespace luma::host::web {
namespace {

namespace windows = luma::windows;

constexpr std::size_t kLongestRequestBody = 8192;
constexpr const char* kJson = "application/json; charset=utf-8";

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

// The part of the path after "/TOKEN/", or nullopt when the token is wrong.
std::optional<std::string> AfterToken(const std::string& path, const std::string& token) {
    if (path.size() < token.size() + 2 || path[0] != '/') return std::nullopt;
    if (!TokenMatches(std::string_view(path).substr(1, token.size()), token)) return std::nullopt;
    if (path[token.size() + 1] != '/') return std::nullopt;
    return path.substr(token.size() + 2);
}

}  // namespace

SheetServer::SheetServer(std::shared_ptr<windows::ThreadedInputSource> source,
                         SheetServerOptions options)
    : source_(std::move(source)),
      options_(std::move(options)),
      roots_(options_.fileRoots),
      idle_(options_.idleLimit, options_.now),
      server_(std::make_unique<httplib::Server>()) {}

SheetServer::~SheetServer() { Stop(); }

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
        std::unique_lock lock(watchMutex_);
        if (serving_.joinable() && grace.count() > 0)
            watchWake_.wait_for(lock, grace, [this] { return endShown_; });
        stopping_ = true;
    }
    watchWake_.notify_all();
    if (watching_.joinable()) watching_.join();
    if (serving_.joinable()) {
        server_->stop();
        serving_.join();
    }
}

bool SheetServer::CheckIdle() {
    if (idleExpired_) return true;
    if (!idle_.Expired()) return false;
    idleExpired_ = true;
    source_->Close();
    return true;
}

void SheetServer::Watch() {
    std::unique_lock lock(watchMutex_);
    while (!stopping_) {
        watchWake_.wait_for(lock, std::chrono::seconds(1));
        if (stopping_) break;
        lock.unlock();
        bool expired = CheckIdle();
        lock.lock();
        if (expired) break;
    }
}

void SheetServer::Routes() {
    // Nothing is answered without the token; a request that has it keeps the
    // server from ending for want of requests.
    server_->set_pre_routing_handler([this](const httplib::Request& request,
                                            httplib::Response& response) {
        if (!AfterToken(request.path, options_.token)) {
            response.status = 403;
            response.set_content("403 Forbidden: this address needs the token lumetra printed\n",
                                 "text/plain; charset=utf-8");
            return httplib::Server::HandlerResponse::Handled;
        }
        idle_.Touch();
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

    server_->Get(base + "state", [this](const httplib::Request&, httplib::Response& response) {
        nlohmann::json windowsNow;
        bool ran = source_->Run([&windowsNow] { windowsNow = DescribeWindows(); });
        if (!ran) {
            std::lock_guard lock(watchMutex_);
            endShown_ = true;
            watchWake_.notify_all();
        }
        Reply(response, 200,
              {{"lang", options_.language},
               {"ended", !ran},
               {"windows", ran ? windowsNow : nlohmann::json::array()}});
    });

    server_->Get(base + "picture\\.png",
                 [this](const httplib::Request&, httplib::Response& response) {
                     std::optional<std::vector<std::uint8_t>> png;
                     source_->Run([&png] {
                         windows::Picture picture;
                         if (windows::RenderTopmost(picture)) png = EncodePng(picture);
                     });
                     if (!png) {
                         response.status = 404;
                         return;
                     }
                     response.set_content(std::string(png->begin(), png->end()), "image/png");
                 });

    server_->Post(
        base + "action", [this](const httplib::Request& request, httplib::Response& response) {
            ScriptAction action;
            try {
                action = ParsePersonAction(request.body);
            } catch (const Error& e) {
                return ReplyFailure(response, e);
            }
            std::optional<Error> failure;
            if (!source_->Run([&] { failure = Failure([&] { RunPersonAction(action); }); }))
                return Reply(response, 409, {{"error", "the sheet has ended"}});
            if (failure) return ReplyFailure(response, *failure);
            Reply(response, 200, {{"error", ""}});
        });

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

    server_->Post(base + "choose", [this](const httplib::Request& request,
                                          httplib::Response& response) {
        auto resolved = roots_.Resolve(request.body);
        if (!resolved || std::filesystem::is_directory(*resolved))
            return Reply(response, 403,
                         {{"error", "only files in your home and the state folder can be chosen"}});
        std::optional<Error> failure;
        if (!source_->Run([&] { failure = Failure([&] { ChooseFile(*resolved); }); }))
            return Reply(response, 409, {{"error", "the sheet has ended"}});
        if (failure) return ReplyFailure(response, *failure);
        Reply(response, 200, {{"error", ""}});
    });
}

}  // namespace luma::host::web
