#include "host/web/gated_server.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace luma::host::web {
namespace {

constexpr int kReadTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 5000;
constexpr int kMostRequestsPerConnection = 100;

thread_local bool closeAfterReply = false;

bool WaitFor(int socket, short events, int timeoutMs) {
    pollfd p{socket, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 && (p.revents & (events | POLLHUP | POLLERR)) != 0;
    }
}

void CloseSocket(int socket) {
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

void AddressOf(const sockaddr_storage& address, socklen_t size, std::string& ip, int& port) {
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&address), size, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

// One connection as the library reads and writes it: what the gate already
// read comes first; whatever of the next request arrives with this one is
// kept for it.
class ConnectionStream final : public httplib::Stream {
  public:
    ConnectionStream(int socket, std::string read) : socket_(socket), buffer_(std::move(read)) {}

    bool is_readable() const override {
        return offset_ < buffer_.size() || WaitFor(socket_, POLLIN, kReadTimeoutMs);
    }
    bool is_writable() const override { return WaitFor(socket_, POLLOUT, kWriteTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override {
        if (offset_ == buffer_.size()) {
            buffer_.clear();
            offset_ = 0;
            if (!WaitFor(socket_, POLLIN, kReadTimeoutMs)) return Failed();
            char chunk[4096];
            const ssize_t n = ::recv(socket_, chunk, sizeof chunk, 0);
            if (n <= 0) return n == 0 ? 0 : Failed();
            buffer_.assign(chunk, static_cast<std::size_t>(n));
        }
        const std::size_t given = std::min(size, buffer_.size() - offset_);
        std::memcpy(ptr, buffer_.data() + offset_, given);
        offset_ += given;
        return static_cast<ssize_t>(given);
    }

    ssize_t write(const char* ptr, size_t size) override {
        if (!WaitFor(socket_, POLLOUT, kWriteTimeoutMs)) return Failed();
        const ssize_t n = ::send(socket_, ptr, size, MSG_NOSIGNAL);
        return n < 0 ? Failed() : n;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (::getpeername(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            AddressOf(address, size, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            AddressOf(address, size, ip, port);
    }
    socket_t socket() const override { return socket_; }

    bool HasFailed() const { return failed_; }
    std::string Unread() const { return buffer_.substr(offset_); }

  private:
    ssize_t Failed() {
        failed_ = true;
        return -1;
    }

    int socket_;
    std::string buffer_;
    std::size_t offset_ = 0;
    bool failed_ = false;
};

}  // namespace

// The library's own pool of workers, known to the server while it runs, so
// that the gate hands connections to it and never to a pool that has stopped.
class GatedServer::Workers final : public httplib::ThreadPool {
  public:
    Workers(GatedServer& server)
        : httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT), server_(server) {
        server_.SetWorkers(this);
    }
    ~Workers() override { server_.SetWorkers(nullptr); }
    void shutdown() override {
        server_.SetWorkers(nullptr);
        httplib::ThreadPool::shutdown();
    }

  private:
    GatedServer& server_;
};

GatedServer::GatedServer(std::string token, ConnectionGateLimits limits)
    : gate_(std::move(token), limits, [this](int socket, std::string read, int answered) {
          Admit(socket, std::move(read), answered);
      }) {
    new_task_queue = [this] { return new Workers(*this); };
    set_tcp_nodelay(true);
    set_keep_alive_max_count(kMostRequestsPerConnection);
    set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits.keepAlive).count());
}

GatedServer::~GatedServer() { Close(); }

void GatedServer::Open() { gate_.Start(); }

void GatedServer::Close() {
    // The gate first: from then on no connection is handed to the workers,
    // which the library's listening stops and waits for when it ends.
    gate_.Stop();
    stop();
}

void GatedServer::CloseAfterReply() { closeAfterReply = true; }

void GatedServer::SetWorkers(httplib::TaskQueue* workers) {
    std::lock_guard lock(workersMutex_);
    workers_ = workers;
}

// Called by the library on one of its workers for each accepted connection:
// it goes to the gate at once, so the worker is free again.
bool GatedServer::process_and_close_socket(socket_t sock) {
    const int on = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    gate_.Wait(sock, {}, 0);
    return true;
}

void GatedServer::Admit(int socket, std::string read, int answered) {
    std::lock_guard lock(workersMutex_);
    if (!workers_) return CloseSocket(socket);
    workers_->enqueue([this, socket, read = std::move(read), answered]() mutable {
        Serve(socket, std::move(read), answered);
    });
}

void GatedServer::Serve(int socket, std::string read, int answered) {
    ConnectionStream stream(socket, std::move(read));
    const bool last = answered + 1 >= kMostRequestsPerConnection;
    bool closedByClient = false;
    closeAfterReply = false;
    const bool answeredWell = process_request(stream, last, closedByClient, nullptr);
    if (!answeredWell || last || closedByClient || closeAfterReply || stream.HasFailed())
        return CloseSocket(socket);
    gate_.Wait(socket, stream.Unread(), answered + 1);
}

}  // namespace luma::host::web
