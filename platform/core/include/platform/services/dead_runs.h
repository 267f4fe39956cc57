// Files that name the process that made them, "<prefix>.<pid>.<rest>": a
// writer's temporaries, the host's spool files. A run that was killed leaves
// them behind; the next run removes those whose process is gone.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace luma {

// The process id that `digits` spell, 0 when they spell none.
int ProcessIdOf(std::string_view digits);
// The process id in `name` when it is "<prefix>.<pid>.<rest>", else 0.
int RunOf(std::string_view name, std::string_view prefix);

// Removes the entries of `folder` whose process, as `ownerOf` reads it from
// the name (0: not such a file), no longer runs.
void SweepDeadRuns(const std::filesystem::path& folder,
                   const std::function<int(std::string_view name)>& ownerOf);

// The same for the names "<prefix>.<pid>.<rest>". The spool files
// "job.<pid>.XXXXXX.spl" and the temporaries written beside them are swept
// with the prefixes "job" and ".job".
void SweepDeadRuns(const std::filesystem::path& folder, std::string_view prefix);

}  // namespace luma
