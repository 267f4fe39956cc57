/*
 * Carries out the system calls of the interface on the running kernel. Read, Write and Poll start
 * again when a signal interrupts them, so their callers need not handle EINTR. The two helpers for
 * folders and text files report failure as an empty result instead of -1.
 */
#include "platform/linux_syscalls.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace luma::devices {

int Syscalls::Open(const std::string& path, int flags) {
    // O_CLOEXEC is added to whatever the caller asks, so a program started by exec does not
    // inherit the device and keep it open.
    return ::open(path.c_str(), flags | O_CLOEXEC);
}

int Syscalls::Close(int fd) { return ::close(fd); }

int Syscalls::Ioctl(int fd, unsigned long request, void* argument) {
    return ::ioctl(fd, request, argument);
}

ssize_t Syscalls::Read(int fd, void* buffer, std::size_t size) {
    ssize_t n;
    do n = ::read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t Syscalls::Write(int fd, const void* buffer, std::size_t size) {
    ssize_t n;
    do n = ::write(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int Syscalls::Poll(pollfd* fds, nfds_t count, int timeoutMs) {
    int n;
    do n = ::poll(fds, count, timeoutMs);
    while (n < 0 && errno == EINTR);
    return n;
}

std::vector<std::string> Syscalls::ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

std::optional<std::string> Syscalls::ReadLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    // An empty file gives nothing, because getline fails at once; a file whose first line is blank
    // gives an empty string.
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

std::shared_ptr<Syscalls> SystemCalls() {
    static auto calls = std::make_shared<Syscalls>();
    return calls;
}

}  // namespace luma::devices
