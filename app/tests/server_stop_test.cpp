#include "server_stop.h"

#include <gtest/gtest.h>
#include <pappl/pappl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "tests/support/test_folder.h"

namespace luma::app {
namespace {

// PAPPL puts its signal handlers in place after it marks its system
// running. A SIGTERM once the jobs may resume reaches both the app's note
// (which a job waiting at the printer looks at) and PAPPL's handler, which
// ends its loop.
TEST(ServerStop, ASigtermOnceTheJobsResumeIsNotedAndEndsPapplsLoop) {
    const auto folder = luma::testing::FreshTestFolder();
    pappl_system_t* system =
        papplSystemCreate(PAPPL_SOPTIONS_NO_TLS, "server-stop", 0, nullptr, folder.c_str(),
                          (folder / "log").c_str(), PAPPL_LOGLEVEL_INFO, nullptr, false);
    ASSERT_NE(system, nullptr);
    papplSystemSetHostName(system, "localhost");
    ASSERT_TRUE(papplSystemAddListeners(system, "127.0.0.1"));
    std::atomic<bool> loopEnded{false};
    std::promise<std::string> faults;
    ASSERT_TRUE(NoteStopSignalsOnceRunning(system, [&] {
        std::string fault = StopSignalled() ? "noted before the signal; " : "";
        kill(getpid(), SIGTERM);
        // Each handler runs on whichever thread the kernel chose.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(StopSignalled() && loopEnded) && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!StopSignalled()) fault += "the app did not note the SIGTERM; ";
        if (!loopEnded) {
            fault += "PAPPL's loop did not see the SIGTERM; ";
            papplSystemShutdown(system);
        }
        faults.set_value(fault);
    }));
    auto found = faults.get_future();
    papplSystemRun(system);
    loopEnded = true;
    EXPECT_EQ(found.get(), "");
    papplSystemDelete(system);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace luma::app
