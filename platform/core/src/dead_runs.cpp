/*
 * Finds files whose names carry the pid of the process that made them, and removes those whose
 * process has ended. The prefix form of SweepDeadRuns wraps RunOf as the name reader and hands
 * over to the general form, which probes each pid. Both readers return 0 for a name that does not
 * fit, and such a file is left alone.
 */
#include "platform/services/dead_runs.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace luma {

int ProcessIdOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 10) return 0;
    long long pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    // from_chars stops at the first non-digit, so "12a" is caught by the end check; it accepts a
    // minus sign, so negative values are caught by pid <= 0.
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0 ||
        pid > 0x7FFFFFFF)
        return 0;
    return static_cast<int>(pid);
}

int RunOf(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() + 1 || name.substr(0, prefix.size()) != prefix ||
        name[prefix.size()] != '.')
        return 0;
    const std::string_view rest = name.substr(prefix.size() + 1);
    const std::size_t dot = rest.find('.');
    return dot == std::string_view::npos ? 0 : ProcessIdOf(rest.substr(0, dot));
}

void SweepDeadRuns(const std::filesystem::path& folder, std::string_view prefix) {
    SweepDeadRuns(folder, [prefix](std::string_view name) { return RunOf(name, prefix); });
}

void SweepDeadRuns(const std::filesystem::path& folder,
                   const std::function<int(std::string_view name)>& ownerOf) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const int owner = ownerOf(it->path().filename().string());
        // 0 must not reach kill, where it would mean the caller's own process group.
        if (owner == 0 || owner == ::getpid()) continue;
        // EPERM: alive under another user.
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace luma
