// The state folder's files (registry, printer list): each saved by writing a
// new file beside it, checked to the last byte and flushed to the disk, and
// renamed over the old one; a kill at any moment leaves the old file or the
// new one, never half of either.
#pragma once

#include <filesystem>
#include <string>

namespace luma::state {

// Writes `text` to "<file>.<pid>.tmp" and renames it over `file`. On failure
// the temporary file is removed, `file` is untouched and `error` names the
// file and the reason.
bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text,
                         std::string& error);

// Removes "<file>.<pid>.tmp" left by processes that are gone.
void SweepStaleTemporaries(const std::filesystem::path& file);

}  // namespace luma::state
