#include "host/web/sheet_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "error/error.h"
#include "platform/ui_automation.h"

namespace luma::host::web {
namespace {

using namespace std::chrono_literals;
const std::string kToken = "00112233445566778899aabbccddeeff";

struct FakeClock {
    std::atomic<std::int64_t> minutes{0};
    IdleTimeout::Now Reader() {
        return [this] {
            return IdleTimeout::Clock::time_point{} + std::chrono::minutes(minutes.load());
        };
    }
};

class SheetServerTest : public ::testing::Test {
  protected:
    void Start(int port) {
        SheetServerOptions options;
        options.port = port;
        options.token = kToken;
        options.now = clock_.Reader();
        server_ = std::make_unique<SheetServer>(source_, options);
        server_->Start();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    // This thread plays the UI thread: it runs what the server hands over.
    void RunUiThread() {
        ui_ = std::thread([this] {
            while (source_->Idle()) {
            }
        });
    }
    void TearDown() override {
        source_->Close();
        if (server_) server_->Stop();
        if (ui_.joinable()) ui_.join();
        luma::windows::ResetForTests();
    }
    int Status(const std::string& path) {
        auto result = client_->Get(path);
        return result ? result->status : -1;
    }

    FakeClock clock_;
    std::shared_ptr<luma::windows::ThreadedInputSource> source_ =
        std::make_shared<luma::windows::ThreadedInputSource>();
    std::unique_ptr<SheetServer> server_;
    std::unique_ptr<httplib::Client> client_;
    std::thread ui_;
};

TEST_F(SheetServerTest, RefusesEveryRequestWithoutTheToken) {
    ASSERT_NO_FATAL_FAILURE(Start(18710));
    EXPECT_EQ(server_->Address(), "http://127.0.0.1:18710/" + kToken + "/");
    const std::string wrong = "00112233445566778899aabbccddeefe";
    for (const std::string& path : std::vector<std::string>{
             "/", "/index.html", "/app.js", "/state", "/picture.png", "/" + wrong + "/",
             "/" + wrong + "/state", "/" + kToken, "/" + kToken + "x/", "/x" + kToken + "/",
             "/state/" + kToken + "/", "/" + kToken.substr(0, 31) + "/"})
        EXPECT_EQ(Status(path), 403) << path;
    auto post = client_->Post("/action", "click 1", "text/plain");
    ASSERT_TRUE(post);
    EXPECT_EQ(post->status, 403);
    EXPECT_EQ(Status("/" + kToken + "/"), 200);
    EXPECT_EQ(Status("/" + kToken + "/app.js"), 200);
    EXPECT_EQ(Status("/" + kToken + "/app.css"), 200);
    EXPECT_EQ(Status("/" + kToken + "/other.js"), 404);
    auto page = client_->Get("/" + kToken + "/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<script src=\"app.js\">"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// The kernel's table of TCP sockets: every socket listening on the port, as
// "address:port" in its hex form.
std::vector<std::string> ListeningOn(const char* table, int port) {
    std::ifstream in(table);
    std::vector<std::string> found;
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ":%04X", port);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, suffix) == 0)
            found.push_back(local);
    }
    return found;
}

TEST_F(SheetServerTest, ListensOnLoopbackOnly) {
    ASSERT_NO_FATAL_FAILURE(Start(18711));
    EXPECT_EQ(ListeningOn("/proc/net/tcp", 18711), std::vector<std::string>{"0100007F:4917"});
    EXPECT_TRUE(ListeningOn("/proc/net/tcp6", 18711).empty());
}

TEST_F(SheetServerTest, TakesAFreePortWhenNoneIsGiven) {
    ASSERT_NO_FATAL_FAILURE(Start(0));
    EXPECT_GT(server_->Port(), 0);
    EXPECT_EQ(ListeningOn("/proc/net/tcp", server_->Port()).size(), 1u);
}

TEST_F(SheetServerTest, AfterFifteenMinutesWithoutARequestTheSheetIsClosed) {
    ASSERT_NO_FATAL_FAILURE(Start(18712));
    RunUiThread();
    clock_.minutes = 10;
    EXPECT_EQ(Status("/" + kToken + "/"), 200);
    clock_.minutes = 20;
    EXPECT_EQ(Status("/"), 403) << "a request without the token does not keep the server alive";
    clock_.minutes = 24;
    EXPECT_FALSE(server_->CheckIdle());
    EXPECT_TRUE(source_->Run([] {})) << "the source still runs jobs while the sheet is open";
    clock_.minutes = 25;
    EXPECT_TRUE(server_->CheckIdle());
    EXPECT_TRUE(server_->IdleExpired());
    EXPECT_FALSE(source_->Run([] {})) << "the input source is closed, so the windows close";
}

TEST_F(SheetServerTest, TakesOnlyThePersonsActionsAndAnswersFromTheModel) {
    ASSERT_NO_FATAL_FAILURE(Start(18713));
    RunUiThread();
    const std::string base = "/" + kToken + "/";
    struct Case {
        const char* line;
        int status;
    } cases[] = {{"dump", 400},          {"shot a", 400},
                 {"answer box ok", 400}, {"answer file /etc/passwd", 400},
                 {"frobnicate", 400},    {"click 1\nclick 2", 400},
                 {"click 1", 422},       {"key Tab", 422}};
    for (const auto& c : cases) {
        auto reply = client_->Post(base + "action", c.line, "text/plain");
        ASSERT_TRUE(reply) << c.line;
        EXPECT_EQ(reply->status, c.status) << c.line << ": " << reply->body;
        EXPECT_FALSE(nlohmann::json::parse(reply->body)["error"].get<std::string>().empty())
            << c.line;
    }
    auto state = client_->Get(base + "state");
    ASSERT_TRUE(state);
    auto json = nlohmann::json::parse(state->body);
    EXPECT_EQ(json["ended"], false);
    EXPECT_TRUE(json["windows"].empty());
    EXPECT_EQ(Status(base + "picture.png"), 404) << "no window, no picture";
}

}  // namespace
}  // namespace luma::host::web

namespace luma::host::web {
namespace {

TEST(SheetServerPort, APortInUseIsOneClearFailure) {
    auto source = std::make_shared<luma::windows::ThreadedInputSource>();
    SheetServerOptions options;
    options.port = 18714;
    options.token = kToken;
    SheetServer first(source, options);
    first.Start();
    auto failure = [](SheetServer& server) -> std::string {
        try {
            server.Start();
        } catch (const luma::Error& e) {
            return e.Text();
        }
        return "";
    };
    SheetServer second(source, options);
    EXPECT_EQ(failure(second), "cannot listen on 127.0.0.1 port 18714");
    options.token.clear();
    options.port = 18715;
    SheetServer tokenless(source, options);
    EXPECT_EQ(failure(tokenless), "no access token")
        << "a server without a token would let anybody in";
    first.Stop();
}

}  // namespace
}  // namespace luma::host::web
