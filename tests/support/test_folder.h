// One folder per test: CTest runs the tests of an executable in parallel, so
// every test writes into a folder named after itself and the process.
#pragma once

#include <filesystem>

namespace luma::testing {

// An empty folder for the running test (made anew on every call).
std::filesystem::path FreshTestFolder();

}  // namespace luma::testing
