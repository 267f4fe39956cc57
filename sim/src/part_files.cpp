/*
 * Creates part files under unique names, moves finished ones to their final name and removes those
 * of dead processes. The process id in the part name links the steps: CreatePartFile writes it,
 * and SweepDeadParts reads it back to ask whether the owner still runs.
 */
#include "part_files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace luma::sim {
namespace {

std::string Reason(const std::string& what, const std::filesystem::path& path, int error) {
    return "cannot " + what + " " + path.string() + ": " + std::strerror(error);
}

// The pid in ".<prefix>.<pid>.XXXXXX.part", 0 when the name is not one of ours.
pid_t OwnerOf(const std::string& name) {
    if (name.size() < 6 || name.front() != '.' || name.compare(name.size() - 5, 5, ".part") != 0)
        return 0;
    // Searching from the end lets the prefix hold dots: ".my.run.412.Ab3dE9.part" gives tail 11,
    // head 7 and the digits "412".
    const std::size_t tail = name.rfind('.', name.size() - 6);  // before XXXXXX
    if (tail == std::string::npos || tail == 0) return 0;
    const std::size_t head = name.rfind('.', tail - 1);
    if (head == std::string::npos) return 0;
    const std::string digits = name.substr(head + 1, tail - head - 1);
    // Ten digits at most always fit a long long, so stoll cannot throw on an overlong number.
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const long long pid = std::stoll(digits);
    return pid > 0 && pid < 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

}  // namespace

std::optional<std::filesystem::path> CreatePartFile(const std::filesystem::path& dir,
                                                    const std::string& prefix, std::string& error) {
    const std::string name = "." + prefix + "." + std::to_string(getpid()) + ".XXXXXX.part";
    std::string path = (dir / name).string();
    std::vector<char> buffer(path.begin(), path.end());
    buffer.push_back('\0');
    // The 5 is the length of ".part". mkstemps overwrites the X's in place, which is why it gets a
    // writable, terminated copy and why the result is built from the buffer.
    const int fd = mkstemps(buffer.data(), 5);
    if (fd < 0) {
        error = Reason("create a file in", dir, errno);
        return std::nullopt;
    }
    close(fd);
    return std::filesystem::path(buffer.data());
}

Claim ClaimName(const std::filesystem::path& part, const std::filesystem::path& final,
                std::string& error) {
    // Test and rename are one step in the kernel, so two processes cannot both win the same name.
    if (renameat2(AT_FDCWD, part.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0)
        return Claim::Done;
    if (errno == EEXIST) return Claim::Taken;
    if (errno == EINVAL || errno == ENOSYS) {
        // A file system without the no-replace rename: a hard link is exclusive too.
        if (link(part.c_str(), final.c_str()) == 0) {
            // Both names now point to the same file; this drops only the part name.
            unlink(part.c_str());
            return Claim::Done;
        }
        if (errno == EEXIST) return Claim::Taken;
    }
    error = Reason("name", final, errno);
    return Claim::Failed;
}

bool ReplaceWith(const std::filesystem::path& part, const std::filesystem::path& final,
                 std::string& error) {
    if (std::rename(part.c_str(), final.c_str()) == 0) return true;
    error = Reason("name", final, errno);
    return false;
}

void SweepDeadParts(const std::filesystem::path& dir) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t owner = OwnerOf(it->path().filename().string());
        if (owner == 0 || owner == getpid()) continue;
        // Signal 0 delivers nothing and only tests for the process. EPERM means it lives under
        // another user, so only ESRCH permits removal.
        if (kill(owner, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

}  // namespace luma::sim
