// A stand-in for the kernel under the Linux device backends: device nodes by
// path, each answering the ioctls of its kind; reads and writes of nodes that
// are one end of a socket pair go to the real socket, so a test holds the
// printer's end.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux_syscalls.h"

namespace luma::devices::testing {

class FakeKernel : public Syscalls {
  public:
    using IoctlHandler = std::function<int(unsigned long request, void* argument)>;

    struct Node {
        IoctlHandler ioctl;       // answers ioctls; return -1 and set errno to refuse
        int openErrno = 0;        // non-zero: open fails with it
        bool socketPair = false;  // reads and writes go to a socket whose other end the test holds
        int printerEnd = -1;      // the test's end of the pair
    };

    ~FakeKernel() override {
        for (auto& [path, node] : nodes_)
            if (node.printerEnd >= 0) ::close(node.printerEnd);
        if (placeholderFd_ >= 0) ::close(placeholderFd_);
    }

    Node& AddNode(const std::string& path, IoctlHandler handler, bool socketPair = false) {
        std::lock_guard lock(mutex_);
        Node& node = nodes_[path];
        node.ioctl = std::move(handler);
        node.socketPair = socketPair;
        return node;
    }
    void SetOpenError(const std::string& path, int error) {
        std::lock_guard lock(mutex_);
        nodes_[path].openErrno = error;
    }
    void SetFolder(const std::string& folder, std::vector<std::string> names) {
        folders_[folder] = std::move(names);
    }
    void SetFile(const std::string& path, std::string line) { files_[path] = std::move(line); }
    // The printer's end of a socket-pair node (valid after the first open).
    int PrinterEnd(const std::string& path) {
        std::lock_guard lock(mutex_);
        return nodes_.at(path).printerEnd;
    }
    int OpenCount(const std::string& path) {
        std::lock_guard lock(mutex_);
        return opens_[path];
    }
    int OpenDescriptors() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(open_.size());
    }

    int Open(const std::string& path, int) override {
        std::lock_guard lock(mutex_);
        auto it = nodes_.find(path);
        if (it == nodes_.end()) {
            errno = ENOENT;
            return -1;
        }
        if (it->second.openErrno) {
            errno = it->second.openErrno;
            return -1;
        }
        ++opens_[path];
        int fd;
        if (it->second.socketPair) {
            int pair[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) < 0) return -1;
            if (it->second.printerEnd >= 0) ::close(it->second.printerEnd);
            it->second.printerEnd = pair[1];
            fd = pair[0];
        } else {
            fd = ::dup(placeholder());
        }
        open_[fd] = path;
        return fd;
    }
    int Close(int fd) override {
        std::lock_guard lock(mutex_);
        open_.erase(fd);
        return ::close(fd);
    }
    int Ioctl(int fd, unsigned long request, void* argument) override {
        IoctlHandler handler;
        {
            std::lock_guard lock(mutex_);
            auto it = open_.find(fd);
            if (it == open_.end()) {
                errno = EBADF;
                return -1;
            }
            handler = nodes_[it->second].ioctl;
        }
        if (!handler) {
            errno = ENOTTY;
            return -1;
        }
        return handler(request, argument);
    }
    std::vector<std::string> ListFolder(const std::string& folder) override {
        auto it = folders_.find(folder);
        return it == folders_.end() ? std::vector<std::string>{} : it->second;
    }
    std::optional<std::string> ReadLine(const std::string& path) override {
        auto it = files_.find(path);
        if (it == files_.end()) return std::nullopt;
        return it->second;
    }

  private:
    // A descriptor to duplicate for nodes that are not socket pairs.
    int placeholder() {
        if (placeholderFd_ < 0) placeholderFd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return placeholderFd_;
    }
    std::mutex mutex_;
    std::map<std::string, Node> nodes_;
    std::map<int, std::string> open_;
    std::map<std::string, int> opens_;
    std::map<std::string, std::vector<std::string>> folders_;
    std::map<std::string, std::string> files_;
    int placeholderFd_ = -1;
};

}  // namespace luma::devices::testing
