// The platform's error codes for failed file operations.
#pragma once

#include <filesystem>

namespace luma::files {

// The code for an errno of a failed operation on `path` (a missing folder on
// the way is "path not found", a missing last name "file not found").
unsigned long ErrorFromErrno(int error, const std::filesystem::path& path);

}  // namespace luma::files
