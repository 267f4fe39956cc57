// Names as the driver writes them ("C-less" Windows paths with backslashes)
// mapped to this machine's paths: every backslash becomes a slash; nothing
// else changes (letter case is kept, drive letters are not known).
#pragma once

#include <filesystem>
#include <string_view>

namespace luma::files {

std::filesystem::path HostPath(std::u16string_view name);
// The platform's error code for an errno of a failed file operation on `path`.
unsigned long ErrorFromErrno(int error, const std::filesystem::path& path);

}  // namespace luma::files
