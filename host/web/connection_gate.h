// Where the sheet server's connections wait, off its workers, until a request
// has begun with the access token ("GET /TOKEN/" or "POST /TOKEN/"). So no
// worker ever waits on a byte from somebody without the token, and the
// person's requests always find one free, however many connections others
// hold open.
//
// A connection whose first bytes cannot begin such a request is answered 403
// and closed as soon as that is clear: at once for a wrong method or a
// character no token has, once the whole token is there for a wrong token (it
// is compared whole, so how much of it was right is never told). One that has
// not got that far in time is closed when its time is up: a new connection
// soon, a kept-alive one between requests a little later. The oldest waiting
// connection gives way when too many wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace luma::host::web {

// What a request without the token is told.
inline constexpr std::string_view kNeedsTokenText =
    "403 Forbidden: this address needs the token lumetra printed\n";

struct ConnectionGateLimits {
    std::chrono::milliseconds firstRequest{2000};  // from accepting to the token
    std::chrono::milliseconds keepAlive{5000};     // from an answer to the next token
    std::size_t mostWaiting = 256;
};

class ConnectionGate {
  public:
    // Given a connection whose request has begun with the token, the bytes
    // already read from it and how many requests it has had answered. Called
    // on the gate's own thread; it must not block.
    using Admit = std::function<void(int socket, std::string read, int answered)>;

    ConnectionGate(std::string token, ConnectionGateLimits limits, Admit admit);
    ~ConnectionGate();
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    void Start();
    // Closes every waiting connection and every one given later. Safe to call twice.
    void Stop();

    // A connection to wait on: a new one (answered 0), or one whose last
    // request was answered and that may send another; `read` holds bytes of
    // it already read. The gate owns the socket from now on.
    void Wait(int socket, std::string read, int answered);

  private:
    struct Waiting {
        int socket;
        std::string read;
        int answered;
        std::chrono::steady_clock::time_point until;
    };
    enum class Verdict { Wait, Admit, Refuse, Gone };

    void Run();
    // Reads what has come of the request's start and judges it.
    Verdict Look(Waiting& waiting) const;
    Verdict Judge(const std::string& read) const;
    void WakeUp();

    const std::string token_;
    const ConnectionGateLimits limits_;
    const Admit admit_;
    std::mutex mutex_;
    std::vector<Waiting> waiting_;  // oldest first
    bool stopped_ = false;
    int wake_ = -1;  // an eventfd: a connection was added, or the gate stops
    std::thread thread_;
};

}  // namespace luma::host::web
