// Files written beside their final name: a part file that only its writer
// knows, renamed to the final name once complete, so that a final name never
// shows a half-written file, and a name is never taken from another run.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace luma::sim {

// Creates an empty part file in `dir`, named after `prefix` and this process
// (".<prefix>.<pid>.XXXXXX.part"). Sets `error` on failure.
std::optional<std::filesystem::path> CreatePartFile(const std::filesystem::path& dir,
                                                    const std::string& prefix, std::string& error);

enum class Claim { Done, Taken, Failed };
// Renames the complete part file to `final` unless that name exists.
Claim ClaimName(const std::filesystem::path& part, const std::filesystem::path& final,
                std::string& error);

// Renames over `final` (a name this output already owns).
bool ReplaceWith(const std::filesystem::path& part, const std::filesystem::path& final,
                 std::string& error);

// Removes the part files of runs that are no longer alive.
void SweepDeadParts(const std::filesystem::path& dir);

}  // namespace luma::sim
