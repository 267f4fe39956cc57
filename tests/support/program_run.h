// The lumetra program run as a user runs it, on a state folder of the
// test's own: its exit code, standard output and standard error apart.
// Tests that use it define LUMETRA_PROGRAM (the built program's path).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace luma::testing {

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
    // Lines on standard error: a failure is said in exactly one.
    long ErrLines() const {
        long lines = 0;
        for (char c : err) lines += c == '\n';
        return lines;
    }
};

inline std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A folder per test, removed afterwards; `Lumetra` runs the program on its
// state folder "state" with the virtual clock.
class ProgramFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("lumetra-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    ProgramRun Lumetra(const std::string& arguments) const {
        const std::filesystem::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        const std::string command = std::string("'") + LUMETRA_PROGRAM +
                                    "' --clock virtual --state " + Quoted(State()) + " " +
                                    arguments + " </dev/null >" + Quoted(out) + " 2>" + Quoted(err);
        ProgramRun run;
        const int status = std::system(command.c_str());
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = FileText(out);
        run.err = FileText(err);
        return run;
    }

    std::filesystem::path State() const { return dir_ / "state"; }
    std::filesystem::path Printouts() const { return State() / "printouts"; }
    static std::filesystem::path Sample(const std::string& name) {
        return std::filesystem::path(LUMA_SOURCE_DIR) / "samples" / name;
    }

    std::filesystem::path dir_;
};

}  // namespace luma::testing
