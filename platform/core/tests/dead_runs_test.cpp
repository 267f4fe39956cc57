/*
 * Checks how a pid is read from a file name and which files a sweep then removes. The first test
 * runs RunOf over a table of names without touching the disk. The second plants files of a dead
 * process, of this one and of pid 1 in a temporary folder, sweeps it and looks at what remains.
 */
#include "platform/services/dead_runs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace luma {
namespace {

struct RunCase {
    const char* name;
    const char* prefix;
    int pid;
};

TEST(DeadRuns, ThePidIsReadOnlyFromTheNamedForm) {
    const RunCase cases[] = {
        {"job.123.Ab12Cd.spl", "job", 123},
        {".job.123.Ab12Cd.spl.123.Ef34Gh.part", ".job", 123},
        {".sheet.png.2147483646.Ab12Cd.part", ".sheet.png", 2147483646},
        {"job.123.Ab12Cd.spl", ".job", 0},     // the prefix is exact
        {"jobs.123.Ab12Cd.spl", "job", 0},     // a longer word
        {"job.123", "job", 0},                 // no rest after the pid
        {"job..Ab12Cd", "job", 0},             // no pid
        {"job.12a.Ab12Cd", "job", 0},          // not a number
        {"job.0.Ab12Cd", "job", 0},            // no process
        {"job.2147483648.Ab12Cd", "job", 0},   // past the largest pid
        {"job.12345678901.Ab12Cd", "job", 0},  // too many digits
        {"job", "job", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(RunOf(c.name, c.prefix), c.pid) << c.name;
}

TEST(DeadRuns, OnlyTheFilesOfProcessesThatAreGoneAreRemoved) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("luma-dead-runs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string me = std::to_string(::getpid());
    const std::string dead = "job.2147483646.Ab12Cd.spl", deadPart = ".job.2147483646.Ef.part",
                      mine = "job." + me + ".Ab12Cd.spl", init = "job.1.Ab12Cd.spl",
                      other = "photo.2147483646.jpg";
    for (const auto& name : {dead, deadPart, mine, init, other}) std::ofstream(dir / name) << "x";
    SweepDeadRuns(dir, "job");
    // A second sweep is needed because "job" does not match names that begin with ".job".
    SweepDeadRuns(dir, ".job");
    EXPECT_FALSE(std::filesystem::exists(dir / dead));
    EXPECT_FALSE(std::filesystem::exists(dir / deadPart));
    EXPECT_TRUE(std::filesystem::exists(dir / mine)) << "this process";
    // Without the right to signal pid 1, kill fails with EPERM, which must count as running.
    EXPECT_TRUE(std::filesystem::exists(dir / init)) << "a process that runs";
    EXPECT_TRUE(std::filesystem::exists(dir / other)) << "another prefix";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace luma
