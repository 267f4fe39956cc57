// What the browser's file chooser may show and choose: the folders under the
// user's home and under the state folder, nothing else. Every path is taken
// as the file system resolves it (symbolic links followed), so a link inside
// a root that points outside leads nowhere.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace luma::host::web {

inline constexpr std::size_t kMostListedEntries = 2000;

class FileRoots {
  public:
    // Roots that do not exist are left out.
    explicit FileRoots(const std::vector<std::filesystem::path>& roots);

    const std::vector<std::filesystem::path>& Roots() const { return roots_; }

    // The resolved path when it lies in a root (a root itself counts); a file
    // that does not exist yet (Save As) counts when its folder does. Relative
    // paths are refused.
    std::optional<std::filesystem::path> Resolve(const std::filesystem::path& path) const;

    struct Entry {
        std::string name;
        bool folder = false;
    };
    struct Listing {
        std::filesystem::path folder;                 // resolved
        std::optional<std::filesystem::path> parent;  // when still inside a root
        std::vector<Entry> entries;  // folders first, then by name; at most kMostListedEntries
    };
    // The entries of a folder inside a root. Throws luma::Error (Denied)
    // outside the roots and for what is no folder or cannot be read.
    Listing List(const std::filesystem::path& folder) const;

  private:
    bool Inside(const std::filesystem::path& resolved) const;

    std::vector<std::filesystem::path> roots_;
};

}  // namespace luma::host::web
