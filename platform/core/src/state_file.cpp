/*
 * Replaces a file by way of a temporary one and clears away temporaries that dead processes left.
 * The process id in the temporary name links the two halves: it keeps writers in different
 * processes apart, and it tells the sweep whose file it is looking at. Changing the name pattern
 * in one function means changing it in the other.
 */
#include "platform/services/state_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace luma::state {
namespace {

// write may take only part of the data, so the loop goes on from where it stopped; a call
// interrupted by a signal is simply repeated.
bool WriteAll(int fd, const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text,
                         std::string& error) {
    std::filesystem::path temporary = file;
    // The temporary sits in the target's own folder, because rename cannot cross file systems.
    temporary += "." + std::to_string(::getpid()) + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close may change errno, so the reason for the first failure is kept here.
    int saved = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && std::rename(temporary.c_str(), file.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        error = "cannot write " + file.string() + ": " + std::strerror(saved);
        ::unlink(temporary.c_str());
        return false;
    }
    error.clear();
    return true;
}

void SweepStaleTemporaries(const std::filesystem::path& file) {
    // For a file named "list" the stem is "list.", and "list.4711.tmp" yields the digits "4711".
    const std::string stem = file.filename().string() + ".";
    std::error_code ec;
    // The error_code forms do not throw: an unreadable folder just ends the sweep.
    for (std::filesystem::directory_iterator it(file.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - 4, 4, ".tmp") != 0)
            continue;
        const std::string digits = name.substr(stem.size(), name.size() - stem.size() - 4);
        // Ten digits are enough for the largest id, 2147483647, and few enough that stoll cannot
        // overflow.
        if (digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long long pid = std::stoll(digits);
        if (pid <= 0 || pid > 0x7FFFFFFF) continue;
        const pid_t owner = static_cast<pid_t>(pid);
        // Signal 0 only asks whether the process exists. ESRCH alone means it is gone; a refusal
        // for lack of permission means it is alive, so its file stays.
        if (owner == ::getpid() || (::kill(owner, 0) == 0 || errno != ESRCH)) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace luma::state
