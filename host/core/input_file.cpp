/*
 * Opens a named input and proves it a regular file within a size limit before a byte is read. The
 * checks run on the open descriptor, not the path, so the file measured is the file read.
 * OpenInput gives that descriptor to its caller, who must close it; when it throws, none stays
 * open. ReadInput builds on it and returns the bytes in memory.
 */
#include "host/core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "error/error.h"

namespace luma::host {
namespace {

// Whole MiB, rounded down: 268435456 bytes give "256 MiB".
std::string Megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

int OpenInput(const std::filesystem::path& path, const std::string& kind, std::uint64_t limit,
              std::uint64_t* size) {
    // Without blocking: opening a FIFO that no one writes returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) throw Error::Input(path.string() + ": no such file");
        throw Error::Input(path.string() + ": cannot read the " + kind + ": " +
                           std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // info starts zeroed, so a failed fstat counts as not a regular file.
        const bool directory = S_ISDIR(info.st_mode);
        ::close(fd);
        throw Error::Input(path.string() + ": not a " + kind + " file (" +
                           (directory ? "a folder" : "not a regular file") + ")");
    }
    const auto bytes = static_cast<std::uint64_t>(info.st_size);
    // Exactly limit bytes still pass. ReadInput allocates the full size at once and relies on this
    // bound.
    if (bytes > limit) {
        ::close(fd);
        throw Error::Input(path.string() + ": too large for a " + kind + " (" +
                           std::to_string(bytes) + " bytes; at most " + Megabytes(limit) + ")");
    }
    // Reads of a regular file never wait; the flag goes for tidiness.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size) *size = bytes;
    return fd;
}

std::vector<std::uint8_t> ReadInput(const std::filesystem::path& path, const std::string& kind,
                                    std::uint64_t limit) {
    std::uint64_t size = 0;
    const int fd = OpenInput(path, kind, limit, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t at = 0;
    // The file may have grown since: only what was measured is read.
    while (at < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + at, bytes.size() - at);
        // A signal came before any data: at is unchanged, so the same read is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank after it was measured ends early; this drops the zero-filled tail.
    bytes.resize(at);
    return bytes;
}

}  // namespace luma::host
