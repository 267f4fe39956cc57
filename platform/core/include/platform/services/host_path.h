// Names as the driver writes them (Windows paths with backslashes) mapped to
// this machine's paths: every backslash becomes a slash; nothing else
// changes (letter case is kept, drive letters are not known).
#pragma once

#include <filesystem>
#include <string_view>

namespace luma::files {

std::filesystem::path HostPath(std::u16string_view name);

}  // namespace luma::files
