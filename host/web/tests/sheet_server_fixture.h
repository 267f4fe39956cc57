// A sheet server on a loopback port with a thread that plays the UI thread
// and a clock the test moves, for the tests of the server.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "host/web/sheet_server.h"
#include "platform/ui_automation.h"

namespace luma::host::web::testing {

inline const std::string kToken = "00112233445566778899aabbccddeeff";

struct FakeClock {
    std::atomic<std::int64_t> seconds{0};
    IdleTimeout::Now Reader() {
        return [this] {
            return IdleTimeout::Clock::time_point{} + std::chrono::seconds(seconds.load());
        };
    }
};

class SheetServerTest : public ::testing::Test {
  protected:
    // On a free port of the loopback interface.
    void Start() {
        SheetServerOptions options;
        options.token = kToken;
        options.now = clock_.Reader();
        server_ = std::make_unique<SheetServer>(source_, options);
        ASSERT_NO_THROW(server_->Start());
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->Port());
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

}  // namespace luma::host::web::testing
