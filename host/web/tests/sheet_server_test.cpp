/*
 * Starts a real server on a local port and checks its access rules, socket, idle limit and action
 * replies over HTTP, as a browser would meet them. The tests on the fixture call `Start` first,
 * since the port, address and client requests depend on it; those that need jobs or window state
 * also start the UI thread. Time comes from the fixture's `clock_`, so minutes pass by assignment.
 * The port test at the end builds its own servers, because there `Start` itself has to fail.
 */
#include "host/web/sheet_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "error/error.h"
#include "host/web/tests/sheet_server_fixture.h"
#include "platform/ui_automation.h"

namespace luma::host::web {
namespace {

using namespace std::chrono_literals;
using testing::kToken;
using testing::SheetServerTest;

TEST_F(SheetServerTest, RefusesEveryRequestWithoutTheToken) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_EQ(server_->Address(),
              "http://127.0.0.1:" + std::to_string(server_->Port()) + "/" + kToken + "/");
    const std::string wrong = "00112233445566778899aabbccddeefe";
    // The near misses matter most: the token without its closing slash, with a character added
    // before or after it, in second place in the path, or cut to 31 characters. A check by prefix
    // or substring would let some of these through.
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
    // With the right token an unknown name is 404, not 403, so the two refusals stay
    // distinguishable.
    EXPECT_EQ(Status("/" + kToken + "/other.js"), 404);
    auto page = client_->Get("/" + kToken + "/");
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("<script src=\"app.js\">"), std::string::npos);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// The kernel's table of TCP sockets: every socket listening on the port, as
// "address:port" in its hex form.
std::vector<std::string> ListeningOn(const char* table, int port) {
    // A table that cannot be opened gives an empty list, the same as no listener; the tcp6 check
    // therefore also passes where the kernel has no IPv6.
    std::ifstream in(table);
    std::vector<std::string> found;
    char suffix[8];
    // Port 8080 becomes ":1F90", upper case and four digits wide as the kernel prints it.
    // Including the colon keeps the match to the whole port field.
    std::snprintf(suffix, sizeof suffix, ":%04X", port);
    std::string line;
    // The first line holds the column titles and is dropped.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is LISTEN, so connections already open on the same port are not counted. The
        // length test comes first because `size() - 5` would wrap around on a shorter field.
        if (state == "0A" && local.size() > 5 && local.compare(local.size() - 5, 5, suffix) == 0)
            found.push_back(local);
    }
    return found;
}

TEST_F(SheetServerTest, ListensOnLoopbackOnly) {
    ASSERT_NO_FATAL_FAILURE(Start());
    char loopback[16];
    std::snprintf(loopback, sizeof loopback, "0100007F:%04X", server_->Port());
    EXPECT_EQ(ListeningOn("/proc/net/tcp", server_->Port()), std::vector<std::string>{loopback});
    EXPECT_TRUE(ListeningOn("/proc/net/tcp6", server_->Port()).empty());
}

TEST_F(SheetServerTest, TakesAFreePortWhenNoneIsGiven) {
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_GT(server_->Port(), 0);
    EXPECT_EQ(ListeningOn("/proc/net/tcp", server_->Port()).size(), 1u);
}

TEST_F(SheetServerTest, AfterFifteenMinutesWithoutARequestTheSheetIsClosed) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    clock_.seconds = 10 * 60;
    EXPECT_EQ(Status("/" + kToken + "/"), 200);
    // Ten minutes after the last accepted request. Were the refused one counted, the limit would
    // move from minute 25 to minute 35 and the last checks would fail.
    clock_.seconds = 20 * 60;
    EXPECT_EQ(Status("/"), 403) << "a request without the token does not keep the server alive";
    clock_.seconds = 24 * 60;
    EXPECT_FALSE(server_->CheckIdle());
    EXPECT_TRUE(source_->Run([] {})) << "the source still runs jobs while the sheet is open";
    // Exactly 15 minutes after the request at minute 10: reaching the limit is enough, it need not
    // be passed.
    clock_.seconds = 25 * 60;
    EXPECT_TRUE(server_->CheckIdle());
    EXPECT_TRUE(server_->IdleExpired());
    EXPECT_FALSE(source_->Run([] {})) << "the input source is closed, so the windows close";
}

TEST_F(SheetServerTest, TakesOnlyThePersonsActionsAndAnswersFromTheModel) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    const std::string base = "/" + kToken + "/";
    struct Case {
        const char* line;
        int status;
    } cases[] = {{"dump", 400},          {"shot a", 400},
                 {"answer box ok", 400}, {"answer file /etc/passwd", 400},
                 {"frobnicate", 400},    {"click 1\nclick 2", 400},
                 {"click 1", 422},       {"key Tab", 422}};
    // The 400 rows are lines the page may not send at all; the 422 rows are well-formed actions
    // that fail because no window is open to take them. Both must carry an error text.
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

using testing::kToken;

TEST(SheetServerPort, APortInUseIsOneClearFailure) {
    auto source = std::make_shared<luma::windows::ThreadedInputSource>();
    SheetServerOptions options;
    options.token = kToken;
    SheetServer first(source, options);
    first.Start();
    // Gives the error text, or an empty string when `Start` succeeds, so an unexpected success
    // shows up as a failed comparison.
    auto failure = [](SheetServer& server) -> std::string {
        try {
            server.Start();
        } catch (const luma::Error& e) {
            return e.Text();
        }
        return "";
    };
    // The port asked for, and it is taken.
    options.port = first.Port();
    SheetServer second(source, options);
    EXPECT_EQ(failure(second), "cannot listen on 127.0.0.1 port " + std::to_string(first.Port()));
    options.token.clear();
    options.port = 0;
    // Port 0 rules out a clash with `first`, which still listens, leaving the missing token as the
    // cause of the failure.
    SheetServer tokenless(source, options);
    EXPECT_EQ(failure(tokenless), "no access token")
        << "a server without a token would let anybody in";
    first.Stop();
}

}  // namespace
}  // namespace luma::host::web
