/*
 * Confines file paths to a few root folders. The constructor stores the roots in resolved form,
 * Resolve brings a path into the same form and returns it only when it lies in one of them, and
 * List passes the folder, its parent and the links it finds through Resolve. Without a usable root
 * nothing resolves.
 */
#include "host/web/file_roots.h"

#include <algorithm>
#include <system_error>

#include "error/error.h"

namespace luma::host::web {
namespace fs = std::filesystem;

namespace {

// `path` is `root` or lies below it, compared folder by folder.
bool Below(const fs::path& path, const fs::path& root) {
    // Whole names are compared, so /home/ab is not below /home/a though the text begins alike.
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // the trailing "" of a root written with '/'
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

}  // namespace

FileRoots::FileRoots(const std::vector<fs::path>& roots) {
    for (const auto& root : roots) {
        std::error_code ec;
        fs::path resolved = fs::canonical(root, ec);
        // A root that is missing or is no folder is left out without an error.
        if (ec || !fs::is_directory(resolved, ec)) continue;
        if (std::find(roots_.begin(), roots_.end(), resolved) == roots_.end())
            roots_.push_back(resolved);
    }
}

bool FileRoots::Inside(const fs::path& resolved) const {
    return std::any_of(roots_.begin(), roots_.end(),
                       [&](const fs::path& root) { return Below(resolved, root); });
}

std::optional<fs::path> FileRoots::Resolve(const fs::path& path) const {
    if (!path.is_absolute()) return std::nullopt;
    std::error_code ec;
    // Resolved before Inside looks: /home/a/../b becomes /home/b, which the root /home/a does not
    // cover.
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    // Only the last part may be missing: a new file in an existing folder.
    if (!fs::exists(resolved, ec)) {
        fs::path folder = resolved.parent_path();
        if (ec || !fs::is_directory(folder, ec) || fs::canonical(folder, ec) != folder)
            return std::nullopt;
    }
    if (!Inside(resolved)) return std::nullopt;
    return resolved;
}

FileRoots::Listing FileRoots::List(const fs::path& folder) const {
    auto resolved = Resolve(folder);
    std::error_code ec;
    if (!resolved)
        throw Error::Denied("only folders in your home and the state folder can be shown");
    if (!fs::is_directory(*resolved, ec)) throw Error::Denied("not a folder");
    Listing listing;
    listing.folder = *resolved;
    // A parent outside the roots does not resolve and is not offered; the comparison is for "/",
    // which is its own parent.
    if (auto parent = Resolve(resolved->parent_path()); parent && *parent != *resolved)
        listing.parent = *parent;
    fs::directory_iterator it(*resolved, fs::directory_options::skip_permission_denied, ec);
    if (ec) throw Error::Denied("cannot read the folder: " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Counts shown entries only and cuts before the sort, so a larger folder keeps those the
        // system gave first.
        if (listing.entries.size() >= kMostListedEntries) break;
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') continue;
        std::error_code kindError;
        // Follows links; an entry whose kind cannot be read is skipped alone and the listing goes
        // on.
        bool isFolder = it->is_directory(kindError);
        if (!isFolder && !it->is_regular_file(kindError)) continue;
        // A link is shown only when it stays inside the roots.
        if (it->is_symlink(kindError) && !Resolve(it->path())) continue;
        listing.entries.push_back(Entry{name, isFolder});
    }
    std::sort(listing.entries.begin(), listing.entries.end(), [](const Entry& a, const Entry& b) {
        // Folders first, then names by byte value, so "B" comes before "a".
        if (a.folder != b.folder) return a.folder;
        return a.name < b.name;
    });
    return listing;
}

}  // namespace luma::host::web
