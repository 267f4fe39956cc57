#include "host/core/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "error/error.h"

namespace luma::host {
namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

std::string PartPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + ".";
}

bool UnderProc(const std::filesystem::path& path) { return path.string().rfind("/proc/", 0) == 0; }

// Names that stand for something other than a file of their own: standard
// output, a FIFO or device, and the process's own descriptors under /proc
// (/dev/stdout and /dev/fd/N lead there) even when they are regular files.
bool WriteStraight(const std::filesystem::path& target) {
    if (target == "-") return true;
    std::error_code ec;
    const std::filesystem::path parent =
        std::filesystem::canonical(target.has_parent_path() ? target.parent_path() : ".", ec);
    if (!ec && UnderProc(parent)) return true;
    const std::filesystem::path full = ec ? target : parent / target.filename();
    if (UnderProc(full)) return true;
    if (std::filesystem::is_symlink(full, ec)) {
        const std::filesystem::path link = std::filesystem::read_symlink(full, ec);
        if (!ec && UnderProc(link)) return true;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return false;  // a new file
    return !S_ISREG(st.st_mode);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target)
    : target_(std::move(target)), buffer_(kBufferBytes) {
    if (target_ == "-") {
        fd_ = STDOUT_FILENO;
        return;
    }
    if (WriteStraight(target_)) {
        // O_NONBLOCK is left off: a FIFO's reader sets the pace.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw Error::System(target_.string() + ": cannot write: " + std::strerror(errno));
        ownFd_ = true;
        return;
    }
    SweepOutputParts(target_);
    const std::filesystem::path dir = target_.has_parent_path() ? target_.parent_path() : ".";
    std::string pattern =
        (dir / (PartPrefix(target_) + std::to_string(::getpid()) + ".XXXXXX.part")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemps(name.data(), 5);
    if (fd_ < 0) throw Error::System(target_.string() + ": cannot write: " + std::strerror(errno));
    ::fchmod(fd_, 0644);
    ownFd_ = true;
    part_ = name.data();
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
    if (ownFd_ && fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ownFd_ = false;
    if (!part_.empty()) ::unlink(part_.c_str());
    part_.clear();
}

bool OutputFile::Drain() {
    std::size_t at = 0;
    while (at < used_) {
        const ssize_t n = ::write(fd_, buffer_.data() + at, used_ - at);
        if (n < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return false;
        }
        at += static_cast<std::size_t>(n);
    }
    used_ = 0;
    return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
    if (error_) return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const std::size_t room = buffer_.size() - used_;
        const std::size_t n = std::min(room, size);
        std::memcpy(buffer_.data() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
        bytes_ += n;
        if (used_ == buffer_.size() && !Drain()) return false;
    }
    return true;
}

void OutputFile::Commit() {
    if (!error_) Drain();
    if (ownFd_) {
        if (::close(fd_) != 0 && !error_) error_ = errno;
        fd_ = -1;
    }
    if (!error_ && !part_.empty()) {
        // Over the old file in one step: no moment without a file of that name.
        if (std::rename(part_.c_str(), target_.c_str()) != 0)
            error_ = errno;
        else
            part_.clear();
    }
    if (error_) throw Error::System(Error());
}

std::string OutputFile::Error() const {
    return error_ ? target_.string() + ": cannot write: " + std::strerror(error_) : std::string();
}

void SweepOutputParts(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
    const std::string prefix = PartPrefix(target);
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.size() < prefix.size() + 13 ||
            name.compare(name.size() - 5, 5, ".part") != 0)
            continue;
        const std::string rest = name.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        const std::string digits = rest.substr(0, dot);
        if (dot == std::string::npos || digits.empty() || digits.size() > 10 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long long pid = std::atoll(digits.c_str());
        if (pid <= 0 || pid > 0x7FFFFFFF) continue;
        const pid_t owner = static_cast<pid_t>(pid);
        if (owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        std::filesystem::remove(it->path(), ignored);
    }
}

}  // namespace luma::host
