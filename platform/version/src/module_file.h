// The built library file a driver-side name stands for.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace luma::version {

// Backslashes become slashes; when no file has exactly that name, the folder
// is searched for one whose name matches without regard to case, first as
// given, then with a ".dll" ending replaced by ".so" ("lumaport.DLL" is the
// built lumaport.so beside it). Empty when nothing matches; `error` then
// holds ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
std::optional<std::filesystem::path> FindModuleFile(std::u16string_view name, unsigned long& error);

}  // namespace luma::version
