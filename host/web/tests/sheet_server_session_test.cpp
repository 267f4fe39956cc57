// What the page's `session` request learns: the last minute before the idle
// limit, and how the dialog ended, as soon as either happens.
#include <future>
#include <nlohmann/json.hpp>

#include "host/web/tests/sheet_server_fixture.h"

namespace luma::host::web {
namespace {

using namespace std::chrono_literals;
using testing::kToken;
using testing::SheetServerTest;

class SheetSessionTest : public SheetServerTest {
  protected:
    // The session as the page has it after having seen `seen` (empty: nothing yet).
    nlohmann::json Session(const std::string& seen = "") {
        httplib::Client page("127.0.0.1", server_->Port());
        page.set_read_timeout(30s);
        auto reply = page.Get("/" + kToken + "/session?seen=" + seen);
        if (!reply || reply->status != 200) return nullptr;
        return nlohmann::json::parse(reply->body);
    }
    std::future<nlohmann::json> SessionLater(const nlohmann::json& seen) {
        const std::string version = std::to_string(seen["version"].get<std::uint64_t>());
        return std::async(std::launch::async, [this, version] { return Session(version); });
    }
};

TEST_F(SheetSessionTest, ThePageHearsOfTheLastMinuteAndOfTheTimeOutAtOnce) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    auto now = Session();
    ASSERT_TRUE(now.is_object());
    EXPECT_EQ(now["open"], true);
    EXPECT_TRUE(now["closesIn"].is_null());
    EXPECT_TRUE(now["end"].is_null());

    // Waiting on the session is not using the sheet: the limit comes all the same.
    auto next = SessionLater(now);
    EXPECT_EQ(next.wait_for(1500ms), std::future_status::timeout) << "nothing changed yet";
    clock_.seconds = 14 * 60;
    ASSERT_EQ(next.wait_for(3s), std::future_status::ready) << "the last minute is news";
    now = next.get();
    EXPECT_EQ(now["closesIn"], 60);

    // The person uses the sheet again: the warning goes.
    next = SessionLater(now);
    EXPECT_EQ(Status("/" + kToken + "/state"), 200);
    ASSERT_EQ(next.wait_for(3s), std::future_status::ready);
    now = next.get();
    EXPECT_TRUE(now["closesIn"].is_null());

    // Left alone for the whole limit, the sheet is cancelled: the page is told it timed out.
    next = SessionLater(now);
    clock_.seconds = 30 * 60;
    ASSERT_EQ(next.wait_for(3s), std::future_status::ready);
    now = next.get();
    EXPECT_TRUE(server_->IdleExpired());
    EXPECT_EQ(now["open"], false) << "the windows close";
    EXPECT_TRUE(now["end"].is_null());
    next = SessionLater(now);
    server_->End({SessionEnd::Kind::Cancelled, ""});
    ASSERT_EQ(next.wait_for(3s), std::future_status::ready);
    now = next.get();
    EXPECT_EQ(now["open"], false);
    EXPECT_EQ(now["end"]["kind"], "timeout");
}

TEST_F(SheetSessionTest, ThePageIsToldHowTheDialogEndedAndTheServerWaitsForThatBeforeStopping) {
    ASSERT_NO_FATAL_FAILURE(Start());
    RunUiThread();
    auto now = Session();
    auto next = SessionLater(now);
    server_->CloseInput();
    ASSERT_EQ(next.wait_for(3s), std::future_status::ready);
    now = next.get();
    EXPECT_EQ(now["open"], false) << "the page shows itself closing";
    EXPECT_TRUE(now["end"].is_null()) << "nothing is said of the changes before they are stored";

    next = SessionLater(now);
    server_->End({SessionEnd::Kind::Stored, "lumetra-scsi"});
    // The server ends only once the page knows; the page's request is answered first.
    server_->Stop(10s);
    ASSERT_EQ(next.wait_for(0s), std::future_status::ready);
    now = next.get();
    EXPECT_EQ(now["end"]["kind"], "stored");
    EXPECT_EQ(now["end"]["detail"], "lumetra-scsi");
    EXPECT_EQ(now["end"]["timedOut"], false);
}

TEST_F(SheetSessionTest, AnEndNobodyAsksForStopsTheServerAfterTheGraceTime) {
    ASSERT_NO_FATAL_FAILURE(Start());
    server_->End({SessionEnd::Kind::Cancelled, ""});
    const auto before = std::chrono::steady_clock::now();
    server_->Stop(300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    EXPECT_FALSE(Session().is_object()) << "stopped";
}

}  // namespace
}  // namespace luma::host::web
