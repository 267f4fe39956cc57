/*
 * Holds an exclusive flock on server.lock for as long as the object lives, so a second server on
 * the same folder is refused in the constructor. The holder writes its process id and port into
 * the file through Announce, and a refused server reads them back for its error message. The lock
 * goes with the descriptor, so a file left by a dead server blocks nobody.
 */
#include "state_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "error/error.h"

namespace luma::app {
namespace {

// "PID PORT" as the holder wrote it; empty when it wrote nothing yet.
std::string Holder(int fd) {
    char text[64] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    if (n <= 0) return {};
    std::string holder(text, static_cast<std::size_t>(n));
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    return holder;
}

}  // namespace

StateLock::StateLock(const std::filesystem::path& appDir) : path_(appDir / "server.lock") {
    // Opened without O_TRUNC: the lock is not held yet, and truncating would wipe the line of a
    // running holder.
    fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw Error::System("cannot make the lock file " + path_.string() + ": " +
                            std::strerror(errno));
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    // Kept at once, because the read and the close that follow can change errno.
    const int error = errno;
    const std::string holder = Holder(fd_);
    ::close(fd_);
    fd_ = -1;
    if (error != EWOULDBLOCK)
        throw Error::System("cannot lock " + path_.string() + ": " + std::strerror(error));
    const std::string folder = appDir.parent_path().string();
    const auto space = holder.find(' ');
    if (space == std::string::npos)
        throw Error::Usage("the state folder " + folder +
                           " is in use by another lumetra-app server that is starting");
    // With "4242 8631\n" in the file, Holder drops the newline, the space is at 4, and the message
    // names process 4242 and port 8631.
    throw Error::Usage("the state folder " + folder +
                       " is in use by the lumetra-app server of process " +
                       holder.substr(0, space) + " on port " + holder.substr(space + 1));
}

StateLock::~StateLock() {
    if (fd_ >= 0) ::close(fd_);
}

void StateLock::Announce(int port) {
    // In place: the lock belongs to this file, so it is never replaced. The
    // line is short enough to be written at once.
    const std::string line = std::to_string(::getpid()) + " " + std::to_string(port) + "\n";
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()) ||
        ::fsync(fd_) != 0)
        throw Error::System("cannot write the lock file " + path_.string() + ": " +
                            std::strerror(errno));
}

}  // namespace luma::app
