/*
 * Resolves a library name to a regular file, trying the exact path first and then comparing
 * lower-cased names in a single pass over its folder.
 */
#include "module_file.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/error.h"
#include "platform/services/host_path.h"

namespace luma::version {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<std::filesystem::path> FindModuleFile(std::u16string_view name,
                                                    unsigned long& error) {
    namespace fs = std::filesystem;
    const fs::path path = luma::files::HostPath(name);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return path;
    // A bare file name is searched for in the current directory.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec)) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    const std::string wanted = Lower(path.filename().string());
    std::string alternative;
    // "lumaport.dll" gives "lumaport.so"; a name that is just ".dll" has no stem and gets no
    // alternative.
    if (wanted.size() > 4 && wanted.ends_with(".dll"))
        alternative = wanted.substr(0, wanted.size() - 4) + ".so";
    std::optional<fs::path> found, foundAlternative;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string candidate = Lower(it->path().filename().string());
        // The first match in directory order is kept for each spelling. The choice waits until
        // after the loop, so the name as given wins even if the ".so" was met earlier.
        if (candidate == wanted && !found) found = it->path();
        if (!alternative.empty() && candidate == alternative && !foundAlternative)
            foundAlternative = it->path();
    }
    if (found) return found;
    if (foundAlternative) return foundAlternative;
    error = ERROR_FILE_NOT_FOUND;
    return std::nullopt;
}

}  // namespace luma::version
