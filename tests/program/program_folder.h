// A folder per test with the lumetra program run on a state folder inside it
// ("state"). Tests that use it define LUMETRA_PROGRAM (the built program's
// path) and LUMA_SOURCE_DIR.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"
#include "tests/support/test_folder.h"

namespace luma::testing {

inline std::string Quoted(const std::filesystem::path& path) { return ShellQuote(path.string()); }

class ProgramFolder : public ::testing::Test {
  protected:
    enum class Clock { Virtual, Real };
    // On the virtual clock waits and time-outs pass at once; the sends to
    // the simulated printers and the dialogs keep the real one.
    explicit ProgramFolder(Clock clock = Clock::Virtual) : clock_(clock) {}

    void SetUp() override { dir_ = FreshTestFolder(); }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // `lumetra arguments` on this test's state folder; `input` on its
    // standard input.
    ProgramRun Lumetra(const std::string& arguments, const std::string& input = "") const {
        const std::string clock = clock_ == Clock::Virtual ? "--clock virtual " : "";
        return RunProgram(LUMETRA_PROGRAM, clock + "--state " + Quoted(State()) + " " + arguments,
                          input);
    }

    std::filesystem::path State() const { return dir_ / "state"; }
    std::filesystem::path Printouts() const { return State() / "printouts"; }
    static std::filesystem::path Sample(const std::string& name) {
        return std::filesystem::path(LUMA_SOURCE_DIR) / "samples" / name;
    }

    std::filesystem::path dir_;

  private:
    Clock clock_;
};

}  // namespace luma::testing
