// A printer that stays busy for ever with the port's time-out off: the job
// waits without end, as the design has it, and says so as it waits; on the
// virtual clock the first day of it passes at once and the rest is slept
// through, not spun through.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/program/program_folder.h"

namespace {

using luma::testing::ProgramFolder;

// Processor time of a process so far, in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) user = std::stol(field);
        if (i == 15) {
            system = std::stol(field);
            break;
        }
    }
    return user + system;
}

class EndlessWait : public ProgramFolder {};

TEST_F(EndlessWait, ABusyPrinterWithTheTimeOutOffIsWaitedForVisiblyAndWithoutSpinning) {
    const auto script = dir_ / "off.txt";
    std::ofstream(script) << "click 1003\nok\n";
    ASSERT_EQ(
        Lumetra("ports configure 'LUMETRA(1:0:4)' --script '" + script.string() + "'").exitCode, 0);
    const auto scenario = dir_ / "busy.json";
    std::ofstream(scenario)
        << R"({ "scsi": { "faults": [ { "kind": "busy", "forever": true } ] } })";

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const std::string state = State().string(), scenarioFile = scenario.string(),
                      photo = Sample("photo.jpg").string();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::dup2(pipeEnds[1], 2);
        ::close(pipeEnds[0]);
        ::execl(LUMETRA_PROGRAM, LUMETRA_PROGRAM, "--clock", "virtual", "--state", state.c_str(),
                "print", "--on-error", "cancel", "--scenario", scenarioFile.c_str(), photo.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    ::close(pipeEnds[1]);
    // A program that never shows the waiting would keep the test reading for ever.
    std::atomic<bool> seen{false};
    std::thread guard([&] {
        for (int i = 0; i < 600 && !seen; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!seen) ::kill(child, SIGKILL);
    });
    FILE* out = ::fdopen(pipeEnds[0], "r");
    std::vector<std::string> waits;
    char line[512];
    const std::string last = "the printer kept the job waiting 65536 s; still trying\n";
    while (std::fgets(line, sizeof line, out)) {
        if (std::string(line).find("kept the job waiting") != std::string::npos)
            waits.push_back(line);
        if (line == last) break;
    }
    seen = true;
    guard.join();
    // Past the day that passes at once (its last hours pass after the last
    // line; slower under the sanitizers) the process sleeps between its polls.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long before = CpuTicks(child);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long spent = CpuTicks(child) - before;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::fclose(out);

    std::vector<std::string> expected;
    for (long seconds = 2; seconds <= 65536; seconds *= 2)
        expected.push_back("the printer kept the job waiting " + std::to_string(seconds) +
                           " s; still trying\n");
    EXPECT_EQ(waits, expected) << "the waiting shows as it goes, at 2, 4, 8 ... seconds";
    EXPECT_LT(spent, ::sysconf(_SC_CLK_TCK) / 4) << "ticks of processor time in one second";
}

}  // namespace
