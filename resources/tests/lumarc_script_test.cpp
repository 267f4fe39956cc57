// The resource compiler as the build runs it: a script with an include, the
// table it writes, and a mistake reported in one line with its place.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What one run of the compiler left: its exit code and all it wrote to the error stream.
struct Outcome {
    int exitCode;
    std::string errors;
};

// Each test works in its own directory, in the order Write, Compile, Entries.
class LumarcScript : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side apart. Removing the directory
        // first clears what a broken-off run with the same id may have left.
        dir_ = fs::temp_directory_path() / ("lumarc_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& name, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed before the compiler can be
        // started.
        std::ofstream(dir_ / name) << text;
    }
    Outcome Compile(const std::string& script) {
        // The quotes keep paths with spaces together for the shell, and the error stream goes to a
        // file because system returns just a status.
        const std::string command = std::string("'") + LUMARC + "' --name t -o '" +
                                    (dir_ / "out.cpp").string() + "' '" + (dir_ / script).string() +
                                    "' 2> '" + (dir_ / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream err(dir_ / "err.txt");
        // The status from system is a wait status, from which the exit code has to be taken out.
        return {WEXITSTATUS(status), std::string(std::istreambuf_iterator<char>(err), {})};
    }
    // (type, id, language) of every entry of the table in the generated source.
    std::vector<std::tuple<unsigned, unsigned, unsigned>> Entries() {
        // Call this after a compile that succeeded, since the numbers are taken from out.cpp. They
        // are read from behind the opening brace until something that is no number, the closing
        // brace, stops the loop.
        std::ifstream in(dir_ / "out.cpp");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::vector<unsigned char> bytes;
        std::istringstream numbers(text.substr(text.find("= {") + 3));
        for (unsigned v; numbers >> v;) {
            bytes.push_back(static_cast<unsigned char>(v));
            numbers.ignore(1);  // the comma
        }
        auto le32 = [&](std::size_t at) {
            return unsigned(bytes[at]) | unsigned(bytes[at + 1]) << 8 |
                   unsigned(bytes[at + 2]) << 16 | unsigned(bytes[at + 3]) << 24;
        };
        std::vector<std::tuple<unsigned, unsigned, unsigned>> out;
        // The count is at offset 12 and entries of 20 bytes start at 16, so the second entry has
        // its type at 36, id at 40 and language at 44.
        for (unsigned i = 0, n = le32(12); i < n; ++i)
            out.emplace_back(le32(16 + 20 * i), le32(20 + 20 * i), le32(24 + 20 * i));
        return out;
    }
    fs::path dir_;
};

TEST_F(LumarcScript, AnIncludedScriptAddsItsResourcesAndTheLanguageHoldsAfterIt) {
    Write("part.lrc", "language ja\ndialog 7 modal 10 10 \"x\" font 9 \"MS UI Gothic\" { }\n");
    Write("main.lrc",
          "language en\ninclude \"part.lrc\"\ndialog 7 modal 10 10 \"x\" font 8 \"MS Shell Dlg\" { "
          "}\n"
          "version { \"FileVersion\" \"1.0.0.1\" }\n");
    const Outcome run = Compile("main.lrc");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto entries = Entries();
    // The Japanese dialog comes first in the script but second here, so the table is not in script
    // order. Its id is the same as the English one's; the language keeps them apart. The version
    // entry shows that English holds again after the include.
    const std::vector<std::tuple<unsigned, unsigned, unsigned>> expected{
        {5, 7, 0x0409}, {5, 7, 0x0411}, {16, 1, 0x0409}};
    EXPECT_EQ(entries, expected);
}

TEST_F(LumarcScript, AMistakeIsOneLineWithFileAndLine) {
    Write("bad.lrc",
          "language en\n\ndialog 7 modal 10 10 \"x\" font 8 \"f\" {\n  label 5 \"a\" 0 0 1 1 "
          "number\n}\n");
    const Outcome run = Compile("bad.lrc");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.errors.find("bad.lrc:4: flag 'number' does not apply to a label"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1);
    EXPECT_FALSE(fs::exists(dir_ / "out.cpp"));
}

}  // namespace
