/*
 * One thread polls the waiting sockets together with an eventfd and judges the first bytes of each
 * until it can admit, refuse or drop it. Wait adds a connection, and WakeUp makes the poll start
 * again with that socket in its set. mutex_ guards waiting_ and stopped_; the thread lets go of it
 * while it polls and while it hands sockets to admit_. Stop ends the thread first and then closes
 * what still waits.
 */
#include "host/web/connection_gate.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "host/web/access_token.h"

namespace luma::host::web {
namespace {

using Clock = std::chrono::steady_clock;

// Look takes the length of the second as the longest, so a longer method must stand there.
constexpr std::string_view kMethods[] = {"GET /", "POST /"};

const std::string& RefusalAnswer() {
    static const std::string answer =
        "HTTP/1.1 403 Forbidden\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
        std::to_string(kNeedsTokenText.size()) + "\r\nConnection: close\r\n\r\n" +
        std::string(kNeedsTokenText);
    return answer;
}

bool IsTokenCharacter(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

void CloseSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

// The fixed answer, as far as the socket takes it without waiting; what the
// client sent is read away first, so that closing does not reset the
// connection before the answer is read.
void Refuse(int socket) {
    char scratch[4096];
    while (::recv(socket, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
    const std::string& answer = RefusalAnswer();
    // MSG_NOSIGNAL: a client that has already gone must cost a failed send, not a SIGPIPE that
    // ends the program.
    [[maybe_unused]] const ssize_t sent =
        ::send(socket, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    CloseSocket(socket);
}

}  // namespace

ConnectionGate::ConnectionGate(std::string token, ConnectionGateLimits limits, Admit admit)
    : token_(std::move(token)), limits_(limits), admit_(std::move(admit)) {}

ConnectionGate::~ConnectionGate() { Stop(); }

void ConnectionGate::Start() {
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_ < 0) throw std::runtime_error("cannot make an event for the server's connections");
    thread_ = std::thread([this] { Run(); });
}

void ConnectionGate::Stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
    }
    // Woken and joined without the lock, since Run needs it to see stopped_; the event is closed
    // only once the thread no longer polls it.
    WakeUp();
    if (thread_.joinable()) thread_.join();
    for (const auto& waiting : waiting_) CloseSocket(waiting.socket);
    waiting_.clear();
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
}

void ConnectionGate::Wait(int socket, std::string read, int answered) {
    // Set once and not moved by later bytes: by default a new connection has 2 seconds in all, a
    // kept-alive one 5.
    const auto until = Clock::now() + (answered == 0 ? limits_.firstRequest : limits_.keepAlive);
    {
        std::lock_guard lock(mutex_);
        if (!stopped_) {
            if (waiting_.size() >= limits_.mostWaiting) {
                CloseSocket(waiting_.front().socket);
                waiting_.erase(waiting_.begin());
            }
            waiting_.push_back({socket, std::move(read), answered, until});
            socket = -1;
        }
    }
    if (socket >= 0) CloseSocket(socket);
    WakeUp();
}

void ConnectionGate::WakeUp() {
    const std::uint64_t one = 1;
    if (wake_ >= 0) [[maybe_unused]]
        const ssize_t n = ::write(wake_, &one, sizeof one);
}

ConnectionGate::Verdict ConnectionGate::Judge(const std::string& read) const {
    for (std::string_view method : kMethods) {
        const std::size_t common = std::min(read.size(), method.size());
        // Only the part both have is compared, so "GE" still fits "GET /" and waits, while "PUT"
        // fits neither method and is refused.
        if (read.compare(0, common, method, 0, common) != 0) continue;
        if (read.size() <= method.size()) return Verdict::Wait;
        const std::string_view token = std::string_view(read).substr(method.size());
        // The characters a token is made of are no secret; the token is.
        for (std::size_t i = 0; i < token.size() && i < token_.size(); ++i)
            if (!IsTokenCharacter(token[i])) return Verdict::Refuse;
        // The character after the token is needed too: with a 32-digit token, "GET /" and 32
        // digits still wait for one more, which must be '/'.
        if (token.size() <= token_.size()) return Verdict::Wait;
        return TokenMatches(token.substr(0, token_.size()), token_) && token[token_.size()] == '/'
                   ? Verdict::Admit
                   : Verdict::Refuse;
    }
    return Verdict::Refuse;
}

ConnectionGate::Verdict ConnectionGate::Look(Waiting& waiting) const {
    // Never more than the start of the request: the rest is the worker's to read.
    const std::size_t wanted = kMethods[1].size() + token_.size() + 1;
    // Bytes kept from an earlier pass or request may already decide it without a read.
    const Verdict before = Judge(waiting.read);
    if (before != Verdict::Wait || waiting.read.size() >= wanted) return before;
    char buffer[64];
    const ssize_t n = ::recv(waiting.socket, buffer,
                             std::min(sizeof buffer, wanted - waiting.read.size()), MSG_DONTWAIT);
    if (n == 0) return Verdict::Gone;
    if (n < 0) return errno == EAGAIN || errno == EINTR ? Verdict::Wait : Verdict::Gone;
    waiting.read.append(buffer, static_cast<std::size_t>(n));
    return Judge(waiting.read);
}

void ConnectionGate::Run() {
    std::vector<pollfd> polled;
    for (;;) {
        polled.assign(1, pollfd{wake_, POLLIN, 0});
        int timeout = -1;  // no connection waits: until woken
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            const auto now = Clock::now();
            for (const auto& waiting : waiting_) {
                polled.push_back({waiting.socket, POLLIN, 0});
                // Rounded up, so that the poll does not end just short of the deadline and spin:
                // 0.3 ms left gives 1 ms. A deadline already past gives 0.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(waiting.until - now).count();
                const int ms = static_cast<int>(std::clamp<long long>(left, 0, 60000));
                timeout = timeout < 0 ? ms : std::min(timeout, ms);
            }
        }
        if (::poll(polled.data(), polled.size(), timeout) < 0 && errno != EINTR) return;
        std::uint64_t count = 0;
        // Resets the event's count, or each later poll would return at once; the event is
        // non-blocking, so this does not wait when only a socket ended the poll.
        [[maybe_unused]] const ssize_t drained = ::read(wake_, &count, sizeof count);

        // Collected here and handed over after the lock is released, so that admit_ may call Wait,
        // which takes the same mutex.
        std::vector<Waiting> admitted;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            const auto now = Clock::now();
            for (auto it = waiting_.begin(); it != waiting_.end();) {
                // waiting_ may have changed during the poll, so sockets are matched by number, not
                // by position. A number closed and given out again may match an old event; Look's
                // non-blocking read then at worst finds nothing.
                const bool readable = std::any_of(
                    polled.begin() + 1, polled.end(),
                    [&](const pollfd& p) { return p.fd == it->socket && p.revents != 0; });
                // A kept-alive connection may come back with its next request's start read.
                Verdict verdict = readable ? Look(*it) : Judge(it->read);
                // Out of time: nothing is said to a connection that said nothing clear.
                if (verdict == Verdict::Wait && now >= it->until) verdict = Verdict::Gone;
                switch (verdict) {
                    case Verdict::Wait:
                        ++it;
                        continue;
                    case Verdict::Admit:
                        admitted.push_back(std::move(*it));
                        break;
                    case Verdict::Refuse:
                        Refuse(it->socket);
                        break;
                    case Verdict::Gone:
                        CloseSocket(it->socket);
                        break;
                }
                it = waiting_.erase(it);
            }
        }
        for (auto& waiting : admitted)
            admit_(waiting.socket, std::move(waiting.read), waiting.answered);
    }
}

}  // namespace luma::host::web
