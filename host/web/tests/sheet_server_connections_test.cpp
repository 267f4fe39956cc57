// The sheet server's connections as somebody without the token, or with it,
// can use them: slow senders, wrong addresses, long bodies, and the kept-alive
// connection a browser uses.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/web/tests/sheet_server_fixture.h"

namespace luma::host::web {
namespace {

using namespace std::chrono_literals;
using testing::kToken;
using testing::SheetServerTest;

// A raw TCP connection to 127.0.0.1, for sending what no HTTP client sends.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return connected_; }
    bool Send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }
    // What arrives within `wait`, until the server closes the connection or
    // `wait` has passed; `closed` tells which.
    std::string Receive(std::chrono::milliseconds wait, bool* closed = nullptr) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + wait;
        if (closed) *closed = false;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return got;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return got;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed) *closed = true;
                return got;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
    }

  private:
    int fd_;
    bool connected_ = false;
};

// Connections that send the start of a request a byte every 100 ms and never
// finish it, opened again whenever the server closes one: what somebody
// without the token can do to keep the server's workers busy.
class SlowSenders {
  public:
    SlowSenders(int port, int count) {
        sending_ = std::thread([this, port, count] {
            std::vector<std::unique_ptr<RawConnection>> connections;
            for (int i = 0; i < count; ++i)
                connections.push_back(std::make_unique<RawConnection>(port));
            const std::string start = "GET /";
            std::size_t sent = 0;
            while (!stop_) {
                for (auto& connection : connections) {
                    const char byte = sent < start.size() ? start[sent] : '0';
                    if (!connection->Send(std::string(1, byte))) {
                        connection = std::make_unique<RawConnection>(port);
                        connection->Send(start);
                    }
                }
                ++sent;
                std::this_thread::sleep_for(100ms);
            }
        });
    }
    ~SlowSenders() {
        stop_ = true;
        sending_.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::thread sending_;
};

TEST_F(SheetServerTest, SlowConnectionsWithoutTheTokenNeverKeepThePersonWaiting) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    SlowSenders attack(server_->Port(), 40);
    std::this_thread::sleep_for(300ms);
    // Each request gets a connection of its own, as a browser's next one would.
    for (int i = 0; i < 4; ++i) {
        httplib::Client person("127.0.0.1", server_->Port());
        person.set_connection_timeout(3s);
        person.set_read_timeout(3s);
        auto reply = person.Get("/" + kToken + "/state");
        ASSERT_TRUE(reply) << "request " << i
                           << " found no worker: " << httplib::to_string(reply.error());
        EXPECT_EQ(reply->status, 200);
        std::this_thread::sleep_for(700ms);
    }
}

TEST_F(SheetServerTest, AConnectionWithoutTheTokenIsClosedAsSoonAsThatIsClear) {
    ASSERT_NO_FATAL_FAILURE(Start());
    // None of these finishes its request line: the server need not wait for the rest.
    for (const std::string& start :
         {std::string("GET /state"), std::string("PUT /"), std::string("DELETE"),
          "GET /" + std::string(32, '0') + "/", "POST /" + kToken.substr(0, 31) + "x"}) {
        RawConnection connection(server_->Port());
        ASSERT_TRUE(connection.Connected());
        ASSERT_TRUE(connection.Send(start));
        bool closed = false;
        const std::string reply = connection.Receive(1500ms, &closed);
        EXPECT_TRUE(closed) << start << ": the connection stayed open";
        EXPECT_EQ(reply.rfind("HTTP/1.1 403", 0), 0u) << start << ": " << reply;
    }
    // Part of a token says nothing of whether it is right: the right start and
    // a wrong one wait alike for the rest.
    for (const std::string& start :
         {"GET /" + kToken.substr(0, 20), "GET /" + std::string(20, 'f')}) {
        RawConnection connection(server_->Port());
        ASSERT_TRUE(connection.Send(start));
        bool closed = false;
        EXPECT_EQ(connection.Receive(300ms, &closed), "") << start;
        EXPECT_FALSE(closed) << start;
    }
}

// Every socket of this process connected from or to `port` on the server's side.
std::vector<int> ServerSidesOf(int port) {
    std::vector<int> found;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder) return found;
    while (dirent* entry = ::readdir(folder)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{}, peer{};
        socklen_t size = sizeof local;
        if (fd <= 2 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0) found.push_back(fd);
    }
    ::closedir(folder);
    return found;
}

TEST_F(SheetServerTest, AnswersWithoutWaitingForAcknowledgements) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    client_->set_keep_alive(true);
    for (const char* path : {"state", "app.js"}) {
        auto reply = client_->Get("/" + kToken + "/" + path);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
    }
    const auto sockets = ServerSidesOf(server_->Port());
    ASSERT_FALSE(sockets.empty()) << "the kept-alive connection is open";
    for (int fd : sockets) {
        int on = 0;
        socklen_t size = sizeof on;
        ASSERT_EQ(::getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size), 0);
        EXPECT_EQ(on, 1) << "Nagle's algorithm holds back the end of every answer";
    }
}

TEST_F(SheetServerTest, ABodyOverTheLimitIsRefusedBeforeItHasAllCome) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    const std::string chunk = "2000\r\n" + std::string(0x2000, 'a') + "\r\n";
    struct Case {
        const char* what;
        std::string head;
        std::string body;  // its first part; the rest never comes
    } cases[] = {
        {"chunked", "Transfer-Encoding: chunked\r\n", chunk + chunk},
        {"announced", "Content-Length: 300000000\r\n", std::string(0x2000, 'a')},
    };
    for (const auto& c : cases) {
        RawConnection connection(server_->Port());
        ASSERT_TRUE(connection.Send("POST /" + kToken + "/action HTTP/1.1\r\nHost: x\r\n" + c.head +
                                    "\r\n" + c.body));
        bool closed = false;
        const std::string reply = connection.Receive(3s, &closed);
        EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << c.what << ": " << reply;
        EXPECT_TRUE(closed) << c.what << ": the rest of the body is not waited for";
    }
    // A short chunked body is taken as any other.
    RawConnection connection(server_->Port());
    ASSERT_TRUE(connection.Send("POST /" + kToken +
                                "/action HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                                "Connection: close\r\n\r\n4\r\ndump\r\n0\r\n\r\n"));
    const std::string reply = connection.Receive(3s);
    EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
    EXPECT_NE(reply.find("not something a person does"), std::string::npos) << reply;
}

}  // namespace
}  // namespace luma::host::web
