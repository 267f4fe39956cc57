// The layering check run on small platform trees made for it: each include it
// exists to catch makes it fail and name the file, the allowed ones pass.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// The document the check is given as its TABLE. The cases below rest on registry and gdi building
// on core alone and on windows reaching all the families above it. The heading and the closing
// line surround the table with text that is not a row.
constexpr const char* kTable = R"(# Architecture

| family | services | builds on |
|---|---|---|
| `core` | types | — |
| `runtime` | threads | core |
| `devices` | device back ends | core, runtime |
| `registry` | the registry | core |
| `gdi` | drawing | core |
| `windows` | the window model | the families above |

More text.
)";

struct Case {
    // Doubles as the text a failing case looks for in the check's output.
    const char* file;  // under platform/
    const char* line;
    bool fails;
};

class LayerCheck : public ::testing::TestWithParam<Case> {
  protected:
    // Builds a tree that passes by itself, so when a test adds one file and the check fails, that
    // file is the cause.
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // Parameterized names contain slashes, which would turn the folder name into nested
        // folders: "Forms/LayerCheck" and "OneInclude/0" become "Forms_LayerCheck.OneInclude_0".
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        root_ =
            fs::temp_directory_path() / ("luma-layers-" + std::to_string(::getpid()) + "-" + name);
        // Write appends, so files left under the same name would otherwise gain duplicate lines.
        fs::remove_all(root_);
        Write("docs/architecture.md", kTable);
        for (const char* family : {"core", "runtime", "devices", "registry", "gdi", "windows"}) {
            const std::string f = family;
            Write("platform/" + f + "/CMakeLists.txt", "luma_platform_family()\n");
            Write("platform/" + f + "/include/platform/" + f + ".h", "#pragma once\n");
            Write("platform/" + f + "/src/" + f + ".cpp",
                  "#include \"platform/" + f + ".h\"\n#include <string>\n");
        }
        Write("platform/windows/src/model.h", "#pragma once\n");
        Write("platform/devices/tests/fake_kernel.h", "#pragma once\n");
        Write("platform/devices/tests/fake_kernel_test.cpp",
              "#include \"fake_kernel.h\"\n#include \"platform/runtime.h\"\n");
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates the parent folders and appends. The temporary stream closes at the end of the
    // statement, so the text is on disk before Check starts another process.
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((root_ / file).parent_path());
        std::ofstream(root_ / file, std::ios::app) << text;
    }

    // The check's exit code; its messages in `out`.
    int Check(std::string& out) {
        // The log sits beside platform/, not inside it, so it is not part of the tree being
        // checked.
        const fs::path log = root_ / "log";
        // CMake runs the check as a script; the -D definitions have to come before -P to be
        // visible to it. Single quotes keep paths with spaces whole.
        const std::string command = std::string("'") + LUMA_CMAKE + "' -DPLATFORM_DIR='" +
                                    (root_ / "platform").string() + "' -DTABLE='" +
                                    (root_ / "docs/architecture.md").string() + "' -P '" +
                                    LUMA_CHECK_LAYERS + "' >'" + log.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(log);
        out.assign(std::istreambuf_iterator<char>(in), {});
        // std::system returns a wait status, not an exit code. A command that did not exit
        // normally gives -1, which no passing case accepts.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path root_;
};

// A plain TEST_F on a parameterized fixture has no parameter, so it must not call GetParam.
TEST_F(LayerCheck, ATreeThatKeepsTheTablePasses) {
    std::string out;
    EXPECT_EQ(Check(out), 0) << out;
}

// A CMakeLists.txt alone is enough to make a folder count as a family; no source file is needed.
TEST_F(LayerCheck, AFamilyMissingFromTheTableFails) {
    Write("platform/keyboard/CMakeLists.txt", "luma_platform_family()\n");
    std::string out;
    EXPECT_NE(Check(out), 0);
    EXPECT_NE(out.find("keyboard: a family missing from the table"), std::string::npos) << out;
}

TEST_P(LayerCheck, OneInclude) {
    Write(std::string("platform/") + GetParam().file, std::string(GetParam().line) + "\n");
    std::string out;
    const int code = Check(out);
    if (GetParam().fails) {
        // A nonzero code could also mean that the script never ran; finding the file's name in the
        // output ties the failure to this include.
        EXPECT_NE(code, 0) << out;
        EXPECT_NE(out.find(GetParam().file), std::string::npos) << out;
    } else {
        EXPECT_EQ(code, 0) << out;
    }
}

// The two relative paths reach the same existing header, platform/windows/src/model.h: from
// gdi/src it crosses into another family and fails, from windows/tests it stays at home and
// passes. The wire and nlohmann headers pass although SetUp creates neither.
INSTANTIATE_TEST_SUITE_P(
    Forms, LayerCheck,
    ::testing::Values(
        // An include of a family above, in every spelling.
        Case{"gdi/src/angle.cpp", "#include <platform/windows.h>", true},
        Case{"gdi/src/indented.cpp", "#  include \"platform/windows.h\"", true},
        Case{"core/include/platform/spaced.h", "  #\tinclude <platform/runtime.h>", true},
        // Into another family's sources by a relative path.
        Case{"gdi/src/relative.cpp", "#include \"../../windows/src/model.h\"", true},
        // Tests keep the table too.
        Case{"devices/tests/upward_test.cpp", "#include \"platform/windows.h\"", true},
        Case{"registry/tests/helper_test.cpp", "#include \"fake_kernel.h\"", true},
        // Lower in the order, but not a family it builds on.
        Case{"registry/src/devices_use.cpp", "#include \"platform/devices.h\"", true},
        Case{"gdi/src/runtime_use.cpp", "#include \"platform/runtime.h\"", true},
        // A source that includes a test helper, and a name that is nowhere.
        Case{"devices/src/helper_use.cpp", "#include \"fake_kernel.h\"", true},
        Case{"runtime/src/unknown.cpp", "#include \"model.h\"", true},
        // What the table allows.
        Case{"windows/tests/helper_test.cpp", "#include \"fake_kernel.h\"", false},
        Case{"windows/src/everything.cpp", "#include <platform/registry.h>", false},
        Case{"devices/src/records.cpp", "#include \"wire/bytes.h\"", false},
        Case{"windows/tests/own_test.cpp", "#include \"../src/model.h\"", false},
        Case{"registry/src/system.cpp", "#include <nlohmann/json.hpp>", false}));

}  // namespace
