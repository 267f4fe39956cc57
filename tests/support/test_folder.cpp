/*
 * Builds a folder path from the running test's name and the process id, then empties and creates
 * it.
 */
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace luma::testing {

std::filesystem::path FreshTestFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "no-test";
    // A slash in the name would be taken as a path separator and nest the folder.
    for (char& c : name)
        if (c == '/') c = '_';  // parameterised tests
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("luma-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace luma::testing
